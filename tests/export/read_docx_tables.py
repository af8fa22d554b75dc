# Prints the tables of a .docx as python-docx reads them: "TABLE n" and
# then each cell once (a merged cell is one cell), its text on one line.
import sys

import docx

document = docx.Document(sys.argv[1])
for n, table in enumerate(document.tables):
    print("TABLE %d" % (n + 1))
    seen = []  # the elements themselves: they stay alive, so "is" holds
    for row in table.rows:
        for cell in row.cells:
            if any(cell._tc is tc for tc in seen):
                continue
            seen.append(cell._tc)
            text = " / ".join(p.text for p in cell.paragraphs).strip(" /")
            if text:
                print(text)
