#!/usr/bin/env bash
# Compiles the version record with the MinGW resource compiler, reads it back and checks
# the texts that Windows shows in the file's properties.
# Usage: check_version_resource.sh RC VERSION PRODUCT_VERSION_TEXT PRODUCT_NAME
set -euo pipefail
rc=$1 version=$2 product_version=$3 product=$4
numbers=${version//./, }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The default preprocessor is MinGW's gcc; the record includes no header, so the host's does.
windres=(x86_64-w64-mingw32-windres --preprocessor=cpp)
"${windres[@]}" --input "$rc" --output "$out/version.o" --output-format coff
"${windres[@]}" --input "$rc" --output "$out/version.res" --output-format res
"${windres[@]}" --input "$out/version.res" --input-format res --output "$out/readback.rc" \
  --output-format rc
failed=0
for want in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" \
  "\"FileVersion\", \"$version\"" "\"ProductVersion\", \"$product_version\"" \
  "\"ProductName\", \"$product\"" "\"FileDescription\", \"$product\"" \
  '"LegalTrademarks", ""' 'BLOCK "040904E4"' '"Translation", 0x409, 1252'; do
  if grep -qF "$want" "$out/readback.rc"; then
    echo "ok   $want"
  else
    echo "FAIL $want"
    failed=$((failed + 1))
  fi
done
[ "$failed" -eq 0 ] || { cat "$out/readback.rc"; exit 1; }
