# Shared by the scripts: short lines saying what is happening, and one line of progress that
# rewrites itself on a terminal. In a log (output not on a terminal) a line goes out at every
# tenth and every 15 to 18 s, so a long step never looks stuck. Sourced, not run.

say() { echo "$(basename "$0"): $*"; }

_progress_every=15  # seconds between a log's lines of progress, at most
_progress_tenth=""
_progress_logged=$SECONDS  # when a log last got a line
_progress_text=""
_progress_since=$SECONDS   # when the current step began

_progress_show() {  # TEXT: rewrites the terminal's line, or adds a line to a log
  if [[ -t 1 ]]; then
    local text="  $1"
    local cols=${COLUMNS:-$(tput cols 2>/dev/null || echo 80)}
    printf '\r\033[K%s' "${text:0:cols-1}"
  else
    echo "  $1"
    _progress_logged=$SECONDS
  fi
}

progress() {  # progress LABEL PERCENT [DETAIL]
  local label=$1 pct=$2 detail=${3:-}
  _progress_text="$label $pct%${detail:+ $detail}"
  if [[ -t 1 || $(( pct / 10 )) != "$_progress_tenth" ||
        $(( SECONDS - _progress_logged )) -ge $_progress_every ]]; then
    _progress_tenth=$(( pct / 10 ))
    _progress_show "$_progress_text"
  fi
}
# Called while nothing new has come: a log hears the last state again once it is due.
progress_tick() {
  if [[ ! -t 1 && -n $_progress_text && $(( SECONDS - _progress_logged )) -ge $_progress_every ]]; then
    _progress_show "$_progress_text ($(( SECONDS - _progress_since )) s)"
  fi
}
progress_end() {
  if [[ -t 1 ]]; then printf '\r\033[K'; fi
  _progress_tenth=""
  _progress_text=""
}

# Reads lines from standard input and calls HANDLER LINE for each, and progress_tick whenever
# no line has come for a few seconds.
each_line() {  # each_line HANDLER
  local line
  _progress_since=$SECONDS
  while true; do
    if IFS= read -r -t 3 line; then
      "$1" "$line"
    elif (( $? > 128 )); then
      progress_tick
    else
      break
    fi
  done
}

# For a step whose own lines are not shown: a log hears LABEL and its latest line when due.
lines_as_progress() {  # cmd | lines_as_progress LABEL
  local label=$1
  _progress_text=$label
  _progress_logged=$SECONDS
  _lines_as_progress_line() { _progress_text="$label: ${1:0:100}"; progress_tick; }
  each_line _lines_as_progress_line
  progress_end
}

# Runs a command with its output kept in a log that is shown only if it fails; a log hears
# that it is still running every 15 s.
quietly() {
  local log status=0
  log=$(mktemp)
  set +e
  "$@" 2>&1 | tee "$log" | lines_as_progress "$*"
  status=${PIPESTATUS[0]}
  set -e
  if [[ $status -ne 0 ]]; then
    cat "$log" >&2
    say "failed: $*" >&2
  fi
  rm -f "$log"
  return "$status"
}

# cmake --build with ninja's progress as one line; the output is shown only if the build fails.
_build_line() {
  if [[ $1 =~ ^\[([0-9]+)/([0-9]+)\]\ (.*)$ ]]; then
    local done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    progress building $(( total > 0 ? done * 100 / total : 0 )) "($done/$total) ${BASH_REMATCH[3]##*/}"
  fi
}
build_with_progress() {
  local log status=0
  log=$(mktemp)
  set +e
  NINJA_STATUS='[%f/%t] ' cmake --build "$@" 2>&1 | tee "$log" | each_line _build_line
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
