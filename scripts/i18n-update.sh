#!/usr/bin/env bash
# Brings the translation sources in i18n/ up to date with the texts of the
# screens and of the code they show, then finishes the entries already in
# each file's language (English in the English file, Chinese in the Chinese
# one); the rest is translated by hand. The build compiles them with
# lrelease. Extra arguments go to lupdate (for example -no-obsolete).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
/usr/lib/qt6/bin/lupdate qml src engine -extensions qml,js,cpp,h -locations relative \
  "$@" -ts i18n/orvina_en.ts i18n/orvina_zh_CN.ts
python3 scripts/i18n-own-language.py i18n/orvina_en.ts i18n/orvina_zh_CN.ts
# lupdate writes the files in its own form again.
/usr/lib/qt6/bin/lupdate qml src engine -extensions qml,js,cpp,h -locations relative \
  -ts i18n/orvina_en.ts i18n/orvina_zh_CN.ts >/dev/null
