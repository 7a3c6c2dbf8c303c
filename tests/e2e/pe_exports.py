#!/usr/bin/env python3
"""Prints a PE file's exports, one a line: its ordinal and its name, or "-" for an
export by ordinal alone; in the order of the ordinals. Read from the file's own export
directory, so that no tool's version decides the format."""
import struct
import sys


def exports(path):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise SystemExit(f"{path}: not a PE file")
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    export_rva, export_size = struct.unpack_from("<II", data, directories)
    table = optional + optional_size
    spans = []
    for i in range(sections):
        _, vsize, vaddr, rsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        spans.append((vaddr, max(vsize, rsize), raw))

    def offset(rva):
        for vaddr, size, raw in spans:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + raw
        raise SystemExit(f"{path}: address {rva:#x} is in no section")

    if export_rva == 0:
        return []
    d = offset(export_rva)
    base, functions, names, address_rva, names_rva, ordinals_rva = struct.unpack_from(
        "<IIIIII", data, d + 16)
    named = {}
    for i in range(names):
        name_rva = struct.unpack_from("<I", data, offset(names_rva) + 4 * i)[0]
        index = struct.unpack_from("<H", data, offset(ordinals_rva) + 2 * i)[0]
        start = offset(name_rva)
        named.setdefault(index, []).append(data[start:data.index(b"\0", start)].decode())
    rows = []
    for index in range(functions):
        if struct.unpack_from("<I", data, offset(address_rva) + 4 * index)[0] == 0:
            continue
        for name in named.get(index, ["-"]):
            rows.append((base + index, name))
    return rows


for ordinal, name in exports(sys.argv[1]):
    print(ordinal, name)
