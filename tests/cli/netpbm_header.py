"""Prints the header of a Netpbm file as Netpbm reads it, bytes that are not
printable ASCII escaped (\\n, \\r, \\t, \\xNN): for PBM, PGM, PPM and PFM the
magic number, then blanks, line ends and comments around the numbers, up to
and with the one byte after the last; for PAM the lines up to ENDHDR.
Usage: netpbm_header.py FILE"""
import sys

BLANKS = b" \t\r\n"
NUMBER_COUNT = {b"P1": 2, b"P4": 2}  # bitmaps have no maximum; the others have three numbers
PAM_END = b"ENDHDR\n"
READ = 1 << 16


def header_end(data):
    """Where the pixel data begins."""
    if data[:2] == b"P7":
        end = data.find(PAM_END)
        return len(data) if end < 0 else end + len(PAM_END)
    at = 2
    for _ in range(NUMBER_COUNT.get(data[:2], 3)):
        while at < len(data) and (data[at] in BLANKS or data[at] == ord("#")):
            if data[at] == ord("#"):
                while at < len(data) and data[at] not in b"\r\n":
                    at += 1
            else:
                at += 1
        while at < len(data) and data[at] not in BLANKS:
            at += 1
    return min(at + 1, len(data))


def escaped(header):
    names = {ord("\n"): "\\n", ord("\r"): "\\r", ord("\t"): "\\t", ord("\\"): "\\\\"}
    return "".join(
        names.get(b, chr(b) if 0x20 <= b < 0x7F else "\\x%02X" % b) for b in header
    )


with open(sys.argv[1], "rb") as file:
    data = file.read(READ)
print(escaped(data[: header_end(data)]))
