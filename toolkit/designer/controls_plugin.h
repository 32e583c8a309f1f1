#pragma once
// The toolkit's controls in Qt Designer: one plugin that offers each of them
// to Designer's widget box and form editor as the real class, so that their
// own properties (the hints, fontPixelSize, the status bar's panels, the
// form's position, maximizable and icon) are ordinary properties there and a
// save writes them as such. Nothing of the program depends on it.

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

namespace toolkit::designer {

class ControlsPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

public:
    explicit ControlsPlugin(QObject* parent = nullptr);
    ~ControlsPlugin() override;

    QList<QDesignerCustomWidgetInterface*> customWidgets() const override;

private:
    QList<QDesignerCustomWidgetInterface*> controls_;
};

}  // namespace toolkit::designer
