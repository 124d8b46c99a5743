#!/usr/bin/env python3
"""Finishes the entries of translation sources whose text is already in the
file's language: an English text in the English file, a Chinese one in the
Chinese file, each translated by itself. Everything else, plural forms
included, is left for a person to translate."""
import re
import sys
import xml.etree.ElementTree as ET

HAN = re.compile('[\u4e00-\u9fff]')
QUOTED = re.compile('“[^”]*”')

LETTER = re.compile('[A-Za-z\u4e00-\u9fff]')

def own(path, text):
    # A text of placeholders and signs only reads the same in every file.
    if not LETTER.search(text):
        return True
    # An English text may quote a stored Chinese name (“-副本”): what is
    # quoted does not count.
    chinese = bool(HAN.search(QUOTED.sub('', text)))
    return chinese if path.endswith('_zh_CN.ts') else not chinese

for path in sys.argv[1:]:
    tree = ET.parse(path)
    finished = 0
    for message in tree.getroot().iter('message'):
        translation = message.find('translation')
        source = message.find('source').text or ''
        if translation is None or translation.get('type') != 'unfinished' or message.get('numerus') == 'yes':
            continue
        # lupdate may have filled in the text itself from another context.
        if (translation.text or '') in ('', source) and own(path, source):
            translation.text = source
            del translation.attrib['type']
            finished += 1
    with open(path, 'wb') as out:
        out.write(b'<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        tree.write(out, encoding='utf-8', xml_declaration=False)
    print(f'{path}: {finished} entries in the file\'s own language finished')
