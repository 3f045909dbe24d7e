# Shared by the scripts: short lines saying what is happening, and one line of progress that
# rewrites itself on a terminal (in a log, a line at every tenth). Sourced, not run.

say() { echo "$(basename "$0"): $*"; }

_progress_tenth=""
progress() {  # progress LABEL PERCENT [DETAIL]
  local label=$1 pct=$2 detail=${3:-}
  if [[ -t 1 ]]; then
    local text="  $label $pct% $detail"
    local cols=${COLUMNS:-$(tput cols 2>/dev/null || echo 80)}
    printf '\r\033[K%s' "${text:0:cols-1}"
  elif [[ $(( pct / 10 )) != "$_progress_tenth" ]]; then
    _progress_tenth=$(( pct / 10 ))
    echo "  $label $pct%"
  fi
}
progress_end() {
  if [[ -t 1 ]]; then printf '\r\033[K'; fi
  _progress_tenth=""
}

# Runs a command with its output kept in a log that is shown only if it fails.
quietly() {
  local log status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    cat "$log" >&2
    say "failed: $*" >&2
  fi
  rm -f "$log"
  return "$status"
}

# cmake --build with ninja's progress as one line; the output is shown only if the build fails.
build_with_progress() {
  local log status=0
  log=$(mktemp)
  set +e
  NINJA_STATUS='[%f/%t] ' cmake --build "$@" 2>&1 | tee "$log" | while IFS= read -r line; do
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\ (.*)$ ]]; then
      local done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
      progress building $(( total > 0 ? done * 100 / total : 0 )) "($done/$total) ${BASH_REMATCH[3]##*/}"
    fi
  done
  status=${PIPESTATUS[0]}
  set -e
  progress_end
  if [[ $status -ne 0 ]]; then
    grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2 || true
    say "the build failed" >&2
  fi
  rm -f "$log"
  return "$status"
}
