#!/usr/bin/python3
# Writes the workbooks of the import tests: write_import_workbooks.py KIND PATH.
import datetime, sys, zipfile

# A workbook of hand-written parts, zipped with Python's zipfile: its second sheet is the first
# one shown (the first is hidden), with shared strings (one with a phonetic run), an inline
# string, a formula with its cached number and one with its cached text, a date, a merged
# range over two rows and a cell with a lying reference order.
def write_parts(path):
    parts = {
     "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
     "xl/workbook.xml": '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr/><sheets><sheet name="old" sheetId="1" state="hidden" r:id="rId1"/><sheet name="cars" sheetId="2" r:id="rId2"/></sheets></workbook>',
     "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="ws" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="ws" Target="/xl/worksheets/sheet2.xml"/></Relationships>',
     "xl/sharedStrings.xml": '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>车牌号码</t></si><si><t>随车手机</t></si><si><r><t>浙A</t></r><r><t>12345</t></r><rPh><t>ZHE</t></rPh></si><si><t>期望流向</t></si><si><t>杭州市</t></si></sst>',
     "xl/styles.xml": '<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts><numFmt numFmtId="164" formatCode="yyyy/m/d"/><numFmt numFmtId="165" formatCode="0.00E+00"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="14"/></cellXfs></styleSheet>',
     "xl/worksheets/sheet1.xml": '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>hidden</t></is></c></row></sheetData></worksheet>',
     "xl/worksheets/sheet2.xml": '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
       '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>3</v></c><c r="D1" t="inlineStr"><is><t>备注</t></is></c><c r="E1" t="inlineStr"><is><t>日期</t></is></c></row>'
       '<row r="3"><c r="A3" t="s"><v>2</v></c><c r="B3"><f>13912345600+78</f><v>13912345678</v></c><c r="C3" t="s"><v>4</v></c><c r="D3" t="str"><f>"装"&amp;"货"</f><v>装货</v></c><c r="E3" s="1"><v>45292</v></c></row>'
       '<row r="4"><c r="B4" s="2"><v>13800000001</v></c><c r="A4" t="inlineStr"><is><t>沪B</t><t>00001</t></is></c><c r="E4" s="3"><v>45292.5</v></c></row>'
       '<row r="5"><c r="F5"><v>4.2000000000000002</v></c><c r="G5" t="b"><v>1</v></c></row>'
       '</sheetData><mergeCells count="1"><mergeCell ref="C3:C4"/></mergeCells></worksheet>',
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)

# One member of 65 MiB of zeros, a few dozen kilobytes packed.
def write_bomb(path):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/workbook.xml", b"\0" * (65 * 1024 * 1024))

# Numbers in the mobile column, as a user typing into Excel gets them, and a date.
def write_typed(path):
    import openpyxl

    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "车辆"
    sheet.append(["随车手机", "车牌号码", "车长", "吨位", "登记日期", "随车司机"])
    sheet.append([13912345678, "浙A12345", 4.2, 30, datetime.date(2026, 3, 1), "张三"])
    sheet.append([15800000002, "沪B0000Z", 17.5, 32.5, datetime.datetime(2026, 3, 2, 8, 30), "李四"])
    book.save(path)

# Crafted workbooks of a few KB that asked for gigabytes of an earlier reader.
def write_crafted(path, cells, shared="", merges=""):
    parts = {
     "xl/workbook.xml": '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="s" sheetId="1" r:id="rId1"/></sheets></workbook>',
     "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="ws" Target="worksheets/sheet1.xml"/></Relationships>',
     "xl/sharedStrings.xml": '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' + shared + '</sst>',
     "xl/worksheets/sheet1.xml": '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>' + cells + '</sheetData>' + merges + '</worksheet>',
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)

# One merged range over 256 columns and 200 000 rows, of which two hold a cell.
def write_bigmerge(path):
    write_crafted(path, '<row r="1"><c r="A1" t="inlineStr"><is><t>车牌号码</t></is></c></row>'
                        '<row r="200000"><c r="A200000" t="inlineStr"><is><t>浙A12345</t></is></c></row>',
                  merges='<mergeCells count="1"><mergeCell ref="A1:IV200000"/></mergeCells>')

# One shared string of a million characters, referenced from 20 000 cells.
def write_longshared(path):
    cells = "".join('<row r="%d"><c r="A%d" t="s"><v>0</v></c></row>' % (n, n) for n in range(1, 20001))
    write_crafted(path, cells, shared="<si><t>" + "车" * (1024 * 1024) + "</t></si>")

# A cell past the sheet's last column.
def write_farcolumn(path):
    write_crafted(path, '<row r="1"><c r="ZZZZZZ1"><v>1</v></c></row>')

# A cell past the sheet's last row.
def write_farrow(path):
    write_crafted(path, '<row r="1"><c r="A99999999999"><v>1</v></c></row>')

# A zip archive that holds no workbook.
def write_nozip(path):
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("a.txt", "x")


if __name__ == "__main__":
    globals()["write_" + sys.argv[1]](sys.argv[2])
