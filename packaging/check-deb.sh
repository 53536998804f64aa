#!/usr/bin/env bash
# Checks a built vanteo package: lintian finds no errors, the menu entry and the AppStream
# metadata are valid, and the programs unpacked from it (dpkg -x) work where they are: both
# answer --version without a display, an old register converts through the installed helper, the
# first start of vanteo writes its first register into an empty per-user data directory, an
# .xls workbook is read through the installed helper, vanteo does not load the libraries of its
# modules at start, every installed module loads with all its symbols bound, and an .xlsx
# workbook is written and read through the installed module.
#   packaging/check-deb.sh vanteo_VERSION_ARCH.deb [OLD-REGISTER.mdb]
set -euo pipefail

if [ $# -lt 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 PACKAGE.deb [OLD-REGISTER.mdb]" >&2
  exit 2
fi
deb=$(realpath "$1")
old_register=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-deb: $*" >&2; exit 1; }

version=$(dpkg-deb --field "$deb" Version)
depends=$(dpkg-deb --field "$deb" Depends)
echo "== $(basename "$deb"): Depends: $depends"
for needed in libqt6core6 libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins qt6-translations-l10n fonts-; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed"
done

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb"

root="$work/root"
dpkg -x "$deb" "$root"
modules="vanteo-charts vanteo-formula vanteo-network vanteo-xlsx"
for file in usr/bin/vanteo usr/bin/vanteo-cli usr/bin/vanteo-convert usr/libexec/vanteo/vanteo-jet-reader usr/libexec/vanteo/vanteo-xls-reader \
            $(for module in $modules; do echo "usr/lib/vanteo/modules/$module.so"; done) \
            usr/share/applications/example.vanteo.Vanteo.desktop \
            usr/share/metainfo/example.vanteo.Vanteo.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/vanteo.svg usr/share/icons/hicolor/48x48/apps/vanteo.png \
            usr/share/man/man1/vanteo.1.gz usr/share/man/man1/vanteo-cli.1.gz \
            usr/share/doc/vanteo/copyright usr/share/doc/vanteo/changelog.gz; do
  [ -e "$root/$file" ] || fail "the package lacks /$file"
done

echo "== desktop-file-validate, appstreamcli validate"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml

# The unpacked programs run with a home of their own and no display.
home="$work/home"
mkdir -p "$home"
run() {
  env -u VANTEO_RUN_DIR -u VANTEO_JET_READER -u VANTEO_XLS_READER -u DISPLAY -u WAYLAND_DISPLAY \
      HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" "$@"
}

echo "== --version"
[ "$(run "$root/usr/bin/vanteo-cli" --version)" = "vanteo-cli $version" ] || fail "vanteo-cli --version is not $version"
[ "$(run QT_QPA_PLATFORM=xcb "$root/usr/bin/vanteo" --version)" = "vanteo $version" ] || fail "vanteo --version is not $version"

if [ -n "$old_register" ]; then
  echo "== vanteo-cli convert through the installed helper"
  run "$root/usr/bin/vanteo-cli" convert "$old_register" "$work/converted.mdb"
  trainees=$(sqlite3 "$work/converted.mdb" 'select count(*) from 学员管理')
  [ "$trainees" -gt 0 ] || fail "the converted register holds no trainees"
fi

echo "== first start of vanteo"
run QT_QPA_PLATFORM=offscreen VANTEO_QUIT_AFTER_START=1 timeout 120 "$root/usr/bin/vanteo"
register="$home/.local/share/Vanteo/Vanteo/新数据库.mdb"
[ -f "$register" ] || fail "no first register in the per-user data directory"
[ "$(sqlite3 "$register" 'select count(*) from manager')" = 2 ] || fail "the first register lacks its two accounts"
if compgen -G "$root/usr/bin/*.mdb" >/dev/null; then
  fail "a register was written beside the installed programs"
fi

echo "== vanteo-cli import of an .xls workbook through the installed helper"
workbook=$(dirname "$(realpath "$0")")/../tests/exchange/fixtures/trainees.xls
status=0
run "$root/usr/bin/vanteo-cli" import "$register" "$workbook" --dry-run >/dev/null || status=$?
[ "$status" -le 1 ] || fail "vanteo-cli could not read $workbook through the installed helper"
echo "== vanteo starts without the libraries of its modules"
needed=$(readelf -d "$root/usr/bin/vanteo" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in libQt6Charts libQt6Network libxlsxwriter libzip libmuparser; do
  if grep -q "^$library\." <<<"$needed"; then
    fail "/usr/bin/vanteo needs $library at start"
  fi
done

echo "== every installed module loads"
for module in $modules; do
  python3 - "$root/usr/lib/vanteo/modules/$module.so" <<'PYTHON' || fail "/usr/lib/vanteo/modules/$module.so does not load"
import ctypes, os, sys
library = ctypes.CDLL(sys.argv[1], mode=os.RTLD_NOW)
entry = library.vanteo_module_entry
entry.restype = ctypes.POINTER(ctypes.c_int)
sys.exit(0 if entry() and entry().contents.value >= 1 else 1)
PYTHON
done

echo "== vanteo-cli export and import of an .xlsx workbook through the installed module"
# The trainees of the .xls workbook go out as .xlsx and are read back into an empty register.
cp "$register" "$work/filled.mdb"
cp "$register" "$work/empty.mdb"
run "$root/usr/bin/vanteo-cli" import "$work/filled.mdb" "$workbook" >/dev/null || [ $? -le 1 ] || fail "vanteo-cli could not import $workbook"
run "$root/usr/bin/vanteo-cli" export "$work/filled.mdb" "$work/trainees.xlsx" >/dev/null
[ "$(head -c 2 "$work/trainees.xlsx")" = PK ] || fail "vanteo-cli wrote no .xlsx workbook"
read_back=$(run "$root/usr/bin/vanteo-cli" import "$work/empty.mdb" "$work/trainees.xlsx" --dry-run) || [ $? -le 1 ] \
  || fail "vanteo-cli could not read the .xlsx workbook through the installed module"
[ "$(sqlite3 "$work/filled.mdb" 'select count(*) from 学员管理')" -gt 0 ] || fail "no trainees to write as .xlsx"
[[ "$read_back" == "导入 $(sqlite3 "$work/filled.mdb" 'select count(*) from 学员管理') 行"* ]] \
  || fail "the .xlsx workbook read back gives: ${read_back%%$'\n'*}"
echo "== the package is sound"
