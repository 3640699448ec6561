#!/usr/bin/python3
# Reads an .xlsx workbook with openpyxl, a reader independent of the writer, and prints as JSON
# the sheet names, the first sheet's frozen cell, whether its first row is bold, the number
# types of its cells and every row's values.
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = [[cell.value for cell in row] for row in sheet.iter_rows()]
types = sorted({type(value).__name__ for row in rows for value in row if value is not None})
print(json.dumps({
    "sheets": book.sheetnames,
    "frozen": sheet.freeze_panes,
    "headingBold": all(cell.font.b for cell in sheet[1]),
    "widths": [sheet.column_dimensions[openpyxl.utils.get_column_letter(i + 1)].width for i in range(sheet.max_column)],
    "types": types,
    "rows": [["" if value is None else value for value in row] for row in rows],
}, ensure_ascii=False))
