"""The database the viewer's and vrt-data's benchmarks work on: 17 rows by
100 columns of width 4 (row titles of 4), pages with marks in about a fifth
of the cells, the same pages every run."""
import os
import random

Rows, TitleWidth, Columns, Width = 17, 4, 100, 4


def write_database(work, pages):
    """Writes vRT.dbs, V.VRT and V.@#@ of that many pages into work."""
    with open(os.path.join(work, "vRT.dbs"), "wb") as f:
        f.write(b"V.VRT\r\n")
    parameters = b"V.@#@\r\n %d \r\n %d \r\n %d \r\n %d \r\n" % (Rows, TitleWidth, Columns, Width)
    parameters += b"".join(b"R%d\r\n" % n for n in range(1, Rows + 1))
    parameters += b"".join(b"C%d\r\n" % n for n in range(1, Columns + 1))
    with open(os.path.join(work, "V.VRT"), "wb") as f:
        f.write(parameters)
    generator = random.Random(1)
    pool = [bytes(2 if generator.random() < 0.2 else 32 for _ in range(Rows * Columns)) for _ in range(61)]
    with open(os.path.join(work, "V.@#@"), "wb") as f:
        for n in range(pages):
            f.write(pool[n % len(pool)] + (b"PERSON %d" % n).ljust(25) + (b"DEPARTMENT %d" % (n % 7)).ljust(30))
