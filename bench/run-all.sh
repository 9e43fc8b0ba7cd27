#!/usr/bin/env bash
# Runs every benchmark of a build on a generated home folder, each on a fresh copy of it (some
# benchmarks add records or columns), and prints their tables one after another.
#   bench/run-all.sh <build bin folder> <generated home folder> [benchmark ...]
# Make the home folder with: <bin>/quillon-generate [--contacts N] <home folder>
set -euo pipefail
bin="$(cd "$1" && pwd)"
home="$(cd "$2" && pwd)"
shift 2
benches=("$@")
if [ ${#benches[@]} -eq 0 ]; then
  benches=(engine_bench open_bench rules_bench fields_bench documents_bench startup_bench explorer_bench selections_bench calendar_bench documentpage_bench lantern_bench layoutfiles_bench replace_bench history_bench selectionspage_bench card_bench docconvert_bench newdocument_bench report_bench automation_bench bankstatement_bench print_bench preview_bench admin_bench einvoice_bench mail_bench wordmerge_bench mailmerge_bench intake_bench export_bench doclists_bench settings_bench emailmodule_bench reportdesigner_bench carddesigner_bench)
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
for bench in "${benches[@]}"; do
  echo "=== $bench"
  rm -rf "$work/home"
  cp -a "$home" "$work/home"
  case "$bench" in
    documents_bench|lantern_bench|bankstatement_bench|mail_bench|emailmodule_bench) "$bin/$bench" ;;
    *) "$bin/$bench" "$work/home" ;;
  esac
done
