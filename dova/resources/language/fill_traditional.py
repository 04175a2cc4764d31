#!/usr/bin/env python3
"""Adds the traditional Chinese column to rows of texts.tsv that lack it.

A new row is written with four fields (section, key, English, simplified
Chinese); this fills the fifth with OpenCC's s2twp conversion (Debian package
opencc) and the corrections below, which a reader made for Taiwan usage.
Review the new texts before committing: the column is data, not a build step.
"""
import subprocess
import sys
from pathlib import Path

# Phrase conversions that read wrongly in this program's context.
CORRECTIONS = [('映象', '鏡像'), ('影象', '影像'), ('連線線', '連接線'), ('D碼錶', 'D碼表'),
               ('擴充套件', '擴展'), ('型別', '類型'), ('工程', '專案'), ('字符', '字元'),
               ('查詢', '尋找'), ('撤銷', '復原'), ('焊盤', '焊墊'), ('壓縮包', '壓縮檔')]
WHOLE_TEXT_CORRECTIONS = {'連線': '連接'}


def to_traditional(texts):
    converted = subprocess.run(['opencc', '-c', 's2twp'], input='\n'.join(texts) + '\n',
                               capture_output=True, text=True, check=True).stdout.split('\n')
    result = []
    for text in converted[:len(texts)]:
        for simplified_form, fixed in CORRECTIONS:
            text = text.replace(simplified_form, fixed)
        result.append(WHOLE_TEXT_CORRECTIONS.get(text, text))
    return result


def main():
    table = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).with_name('texts.tsv'))
    lines = table.read_text(encoding='utf-8').split('\n')
    missing = [i for i, line in enumerate(lines)
               if line and not line.startswith('#') and len(line.split('\t')) == 4]
    for i, text in zip(missing, to_traditional([lines[i].split('\t')[3] for i in missing])):
        lines[i] += '\t' + text
        print(lines[i])
    table.write_text('\n'.join(lines), encoding='utf-8')


if __name__ == '__main__':
    main()
