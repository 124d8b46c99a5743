#!/usr/bin/env bash
# Brings the translation sources in i18n/ up to date with the texts of the
# screens and of the code they show; the build compiles them with lrelease.
# Extra arguments go to lupdate (for example -no-obsolete).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
exec /usr/lib/qt6/bin/lupdate qml src engine -extensions qml,js,cpp,h -locations relative \
  "$@" -ts i18n/orvina_en.ts i18n/orvina_zh_CN.ts
