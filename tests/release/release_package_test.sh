#!/bin/bash
# release_package_test.sh BUILD WORK CERT KEY UPDATE_KEY VERSION
# Makes the release zip from the build tree with CPack, as `--target package` does, and checks
# what a user and Windows meet in it.
set -u
build=$1 work=$2 cert=$3 key=$4 update_key=$5 version=$6
name="Repliqo-$version-win32"
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || fail "no work folder"

echo "== without an update key the package is refused, with a message"
if cpack --config "$build/CPackConfig.cmake" -B "$work/refused" -D CPACK_REPLIQO_UPDATE_PUBLIC_KEY= \
    >"$work/refused.log" 2>&1; then
  fail "packaged without a key"
fi
grep -q "without REPLIQO_UPDATE_PUBLIC_KEY" "$work/refused.log" || { cat "$work/refused.log"; fail "no message"; }
[ ! -e "$work/refused/$name.zip" ] || fail "a zip was left"

echo "== with a key and a code-signing certificate"
cpack --config "$build/CPackConfig.cmake" -B "$work/made" -D "CPACK_REPLIQO_UPDATE_PUBLIC_KEY=$update_key" \
  -D "CPACK_REPLIQO_CODESIGN_CERT=$cert" -D "CPACK_REPLIQO_CODESIGN_KEY=$key" >"$work/made.log" 2>&1 \
  || { cat "$work/made.log"; fail "cpack failed"; }
zip="$work/made/$name.zip"
[ -f "$zip" ] || fail "no $zip"

echo "== the zip's entries"
python3 - "$zip" "$name" <<'PY' || exit 1
import sys, zipfile
path, top = sys.argv[1], sys.argv[2]
z = zipfile.ZipFile(path)
names = {i.filename[len(top) + 1:]: i for i in z.infolist() if i.filename.startswith(top + "/")}
must = ["Repliqo.exe", "xldl.dll", "bin/update.dll", "plugin/Kestrum.dll", "res/cursor.cur", "res/cursor_down.cur",
        "defaults/config.ini", "defaults/data/Thesaurus.db", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "使用说明.txt"]
never = ["config.ini", "bin/config.ini", "data/Thesaurus.db"]
bad = [m for m in must if m not in names] + [n for n in never if n in names]
bad += [n for n in names if n.startswith("data/")]
if bad:
    sys.exit("FAIL: missing or user files in the zip: %s" % bad)
# A non-ASCII name is marked UTF-8, or Explorer would read it in the system's code page.
guide = names["使用说明.txt"]
if not guide.flag_bits & 0x800:
    sys.exit("FAIL: 使用说明.txt is not marked as a UTF-8 name")
text = z.read(guide)
if not text.startswith(b"\xef\xbb\xbf") or b"\r\n" not in text:
    sys.exit("FAIL: 使用说明.txt is not UTF-8 with BOM and CR LF")
for part in ["%APPDATA%\\Repliqo", "data\\backup", "显示主窗口", "自动显隐", "退出"]:
    if part.encode("utf-8") not in text:
        sys.exit("FAIL: the guide does not say %s" % part)
notices = z.read(names["THIRD-PARTY-NOTICES.txt"])
for part in [b"Neil Hodgson", b"Jean-loup Gailly", b"Gilles Vollant"]:
    if part not in notices:
        sys.exit("FAIL: the notices lack %s" % part.decode())
print("entries ok")
PY

echo "== every binary carries a signature that verifies"
mkdir -p "$work/unpacked" && unzip -q "$zip" -d "$work/unpacked" || fail "unzip"
for binary in Repliqo.exe xldl.dll bin/update.dll plugin/Kestrum.dll; do
  osslsigncode verify -CAfile "$cert" -in "$work/unpacked/$name/$binary" >"$work/verify.log" 2>&1 \
    || { cat "$work/verify.log"; fail "$binary does not verify"; }
  grep -q "Signature verification: ok" "$work/verify.log" || { cat "$work/verify.log"; fail "$binary: no ok"; }
done

echo "== unpacked over an earlier installation whose user files changed"
old="$work/old/$name"
mkdir -p "$old/data/backup" "$old/bin" || fail "old folder"
printf 'old program' >"$old/Repliqo.exe"
printf '[\xcf\xb5\xcd\xb3\xc5\xe4\xd6\xc3]\r\nThesaurus=.\\data\\Thesaurus.db\r\nSet=2\r\nHotkey=2\r\nForm = 1\r\n' >"$old/config.ini"
printf '[\xd3\xc3\xbb\xa7]\r\n\xbb\xd8\xb4\xf0=mine\r\n' >"$old/data/Thesaurus.db"
printf 'a backup' >"$old/data/backup/Thesaurus-20260101-120000-000.db"
printf '[\xcf\xb5\xcd\xb3\xc5\xe4\xd6\xc3]\r\nProcess ID=1234\r\n' >"$old/bin/config.ini"
(cd "$old" && find config.ini data bin/config.ini -type f -exec sha256sum {} + | sort) >"$work/before.sums"
# Explorer's "extract and replace all": every entry of the zip over the folder.
unzip -q -o "$zip" -d "$work/old" || fail "unzip over the old installation"
(cd "$old" && find config.ini data bin/config.ini -type f -exec sha256sum {} + | sort) >"$work/after.sums"
diff "$work/before.sums" "$work/after.sums" || fail "the user's files changed"
cmp -s "$old/Repliqo.exe" "$work/unpacked/$name/Repliqo.exe" || fail "the new program is not in place"
cmp -s "$old/bin/update.dll" "$work/unpacked/$name/bin/update.dll" || fail "the new updater is not in place"
echo "all ok"
