#!/bin/bash
# The archive of the command line names no widget, application object,
# message box or clipboard: every symbol it defines or needs, demangled.
#   no_widgets.sh NM ARCHIVE
set -u
nm=$1
archive=$2

if ! symbols=$("$nm" -C -A "$archive"); then
    echo "FAIL: $nm could not read $archive"
    exit 1
fi
# A listing without the parser's entry point is not this archive's.
if ! grep -q 'ParseLaunch' <<<"$symbols"; then
    echo "FAIL: no ParseLaunch in the symbols of $archive"
    exit 1
fi
if found=$(grep -E '(^|[^A-Za-z0-9_])(QWidget|QApplication|QMessageBox|QClipboard)([^A-Za-z0-9_]|$)' <<<"$symbols"); then
    echo "FAIL: $archive refers to the widgets:"
    echo "$found"
    exit 1
fi
echo "$archive: no QWidget, QApplication, QMessageBox or QClipboard"
