#!/bin/sh
# The desktop entry and the AppStream metainfo as distributions' own
# validators read them: appstreamcli (pedantic) and appstream-util, whose
# checks differ, and desktop-file-validate. No network: the screenshot's
# address is not fetched. Exits 77 (skipped) when a validator is missing.
#   validate_linux_files.sh RESOURCES_DIR
set -u
dir=$1
id=io.github.coatwise.Coatwise
for tool in appstreamcli appstream-util desktop-file-validate; do
    command -v "$tool" >/dev/null || {
        echo "$tool is not installed (packages appstream, appstream-util, desktop-file-utils)"
        exit 77
    }
done
status=0
appstreamcli validate --pedantic --no-net "$dir/$id.metainfo.xml" || status=1
appstream-util validate --nonet "$dir/$id.metainfo.xml" || status=1
desktop-file-validate "$dir/$id.desktop" || status=1
exit $status
