#pragma once

namespace coatwise {

// On Windows, Qt's plugins (the platform, the style) are loaded from the
// program's own folder and from nowhere else, whatever QT_PLUGIN_PATH and
// QT_QPA_PLATFORM_PLUGIN_PATH say. Called before the application object is
// made, which loads the platform plugin. Elsewhere it does nothing: there the
// plugin folders are the user's and the distribution's business.
void loadPluginsFromOwnFolderOnly();

}  // namespace coatwise
