# What a Windows program's PE headers and version resource say, as Debian's
# pefile reads them, for the checks of the zip (windows_zip_test.cpp): a fact
# a line, its kind first, then its fields, separated by tabs.
# pe-facts.py PROGRAM.exe, run by /usr/bin/python3, whose module pefile is.
import sys

import pefile

pe = pefile.PE(sys.argv[1])


def fact(*fields):
    print("\t".join(str(field) for field in fields))


header = pe.FILE_HEADER
for name in ("PointerToSymbolTable", "NumberOfSymbols", "Characteristics"):
    fact("number", name, getattr(header, name))
debug = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_DEBUG"]]
fact("number", "DebugDirectorySize", debug.Size)
# Each record of the debug directory, by its type; CodeView's names its PDB.
for record in getattr(pe, "DIRECTORY_ENTRY_DEBUG", []):
    text = f"type {record.struct.Type}"
    pdb = getattr(record.entry, "PdbFileName", None)
    if pdb is not None:
        path = pdb.rstrip(b"\0").decode(errors="replace")
        text += f' (CodeView, PDB path "{path}")'
    fact("debug-record", text)

for info in getattr(pe, "VS_VERSIONINFO", []):
    fact("version-info", info.Key.decode())
for fixed in getattr(pe, "VS_FIXEDFILEINFO", []):
    for name in ("Signature", "StrucVersion", "FileVersionMS", "FileVersionLS",
                 "ProductVersionMS", "ProductVersionLS", "FileFlagsMask", "FileFlags"):
        fact("number", name, getattr(fixed, name))
for block in getattr(pe, "FileInfo", []):
    for entry in block:
        for table in getattr(entry, "StringTable", []):
            fact("string-table", table.LangID.decode())
            for key, value in table.entries.items():
                fact("string", key.decode(), value.decode())
        for var in getattr(entry, "Var", []):
            for words in var.entry.values():  # "0x0409 0x04b0": language, code page
                fact("translation", "".join(f"{int(word, 16):04X}" for word in words.split()))
