# The Windows zip: the same bytes from any checkout at any time. Fixed dates
# (the last changelog entry's, as the Debian package takes it), the order given,
# MS-DOS attributes as Windows' own zips have, and text files with Windows line ends.
# windows-zip.py ZIP CHANGELOG NAME=FILE...
import os
import subprocess
import sys
import time
import zipfile

zip_path, changelog, entries = sys.argv[1], sys.argv[2], sys.argv[3:]
epoch = int(subprocess.check_output(
    ["dpkg-parsechangelog", "-l", changelog, "-STimestamp"], text=True))
date = time.gmtime(epoch)[:6]
with zipfile.ZipFile(zip_path + ".part", "w") as archive:
    for entry in entries:
        name, path = entry.split("=", 1)
        with open(path, "rb") as f:
            data = f.read()
        if name.endswith(".txt"):
            data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        info = zipfile.ZipInfo(name, date_time=date)
        info.create_system = 0  # MS-DOS
        info.external_attr = 0x20  # archive
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, data, compresslevel=9)
os.replace(zip_path + ".part", zip_path)
