#!/usr/bin/env python3
"""Writes the municipios part of data/sql/seed.sql from the IBGE list.

Usage: scripts/gen-municipios.py [CSV] [SEED_SQL]

Defaults: the IBGE list the program carries (nfe/model/ibge/), and
data/sql/seed.sql of this checkout.  Only the text between the
two marker lines of the seed file is replaced; the rest of the file is kept.

Names are stored the way the program stores them: upper case, then the
accented letters replaced by the program's accent routine (the same 28-letter
table, so a letter outside it is kept as it is).
"""

import csv
import os
import sys

ACCENTED = "àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ"
PLAIN = "aaeouaoaeioucuAAEOUAOAEIOUCU"
ACCENT_TABLE = str.maketrans(ACCENTED, PLAIN)

BEGIN_MARK = "-- BEGIN municipios (written by scripts/gen-municipios.py)"
END_MARK = "-- END municipios"
ROWS_PER_INSERT = 250


def remove_accents(text):
    return text.translate(ACCENT_TABLE)


def stored_name(name):
    return remove_accents(name.strip().upper())


def sql_text(value):
    return "'" + value.replace("\\", "\\\\").replace("'", "''") + "'"


def read_municipalities(csv_path):
    rows = []
    with open(csv_path, newline="", encoding="utf-8") as f:
        reader = csv.DictReader(f)
        for rec in reader:
            code = rec["codigo_ibge"].strip()
            uf = rec["uf"].strip().upper()
            name = stored_name(rec["nome"])
            if len(code) != 7 or not code.isdigit():
                raise SystemExit(f"código IBGE inválido: {code!r}")
            if len(uf) != 2:
                raise SystemExit(f"UF inválida em {code}: {uf!r}")
            if not name or len(name) > 50:
                raise SystemExit(f"nome inválido em {code}: {name!r}")
            rows.append((code, uf, name))
    rows.sort()
    return rows


def municipios_sql(rows):
    out = [BEGIN_MARK]
    for start in range(0, len(rows), ROWS_PER_INSERT):
        chunk = rows[start:start + ROWS_PER_INSERT]
        out.append("INSERT IGNORE INTO `municipios` (`Codigo`, `UF`, `Municipio`) VALUES")
        values = [f"({sql_text(c)},{sql_text(u)},{sql_text(n)})" for c, u, n in chunk]
        out.append(",\n".join(values) + ";")
    out.append(END_MARK)
    return "\n".join(out) + "\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    csv_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        root, "nfe", "model", "ibge", "municipios-ibge.csv")
    seed_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        root, "data", "sql", "seed.sql")

    block = municipios_sql(read_municipalities(csv_path))

    with open(seed_path, encoding="utf-8") as f:
        text = f.read()
    begin = text.find(BEGIN_MARK)
    end = text.find(END_MARK)
    if begin < 0 or end < begin:
        raise SystemExit(f"{seed_path}: marcadores do bloco de municípios não encontrados")
    end = text.index("\n", end) + 1 if "\n" in text[end:] else len(text)
    with open(seed_path, "w", encoding="utf-8") as f:
        f.write(text[:begin] + block + text[end:])


if __name__ == "__main__":
    main()
