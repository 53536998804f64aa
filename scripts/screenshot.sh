#!/usr/bin/env bash
# Takes "${SHOT:-docs/main-window.png}": the main window on a generated register of 300 trainees, under Xvfb.
# Needs the build of test.sh (or BUILD=its directory) and the packages imagemagick, xdotool and
# openbox (a window manager, so that the caption with the register's name is drawn).
set -euo pipefail
cd "$(dirname "$0")/.."
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
"${BUILD:-build/test}"/bench/vanteo-generate 300 "$run_dir/2019届学员.mdb"
printf '[软件设置]\r\n驾校名称=飞跃驾驶员培训学校\r\n' | iconv -f UTF-8 -t GBK > "$run_dir/Dorvik.ini"
VANTEO_RUN_DIR="$run_dir" xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  openbox >/dev/null 2>&1 &
  "${BUILD:-build/test}"/vanteo & pid=$!
  sleep 4
  # Log in: pick the register, then Enter moves to the user, to the pre-filled password, and logs in.
  login=$(xdotool search --sync --name "用户登录" | head -1)
  xdotool windowfocus --sync "$login"; sleep 1
  xdotool key Down; sleep 0.5; xdotool key Return; sleep 0.5; xdotool key Return; sleep 0.5; xdotool key Return
  sleep 3
  xdotool search --sync --name "飞跃" windowactivate --sync || true
  sleep 1
  import -window root "${SHOT:-docs/main-window.png}"
  kill $pid'
