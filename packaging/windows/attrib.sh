#!/bin/sh
# Stands in for Windows' `attrib` in the cross build. JUCE marks the VST3 bundle's desktop.ini
# and folder as system files after linking (`attrib +s`), so that Explorer shows the bundle
# with Vesk's icon. A Linux file system has no such attribute, and no archive keeps it: the
# installer sets it where the bundle is installed (vesk.nsi).
exit 0
