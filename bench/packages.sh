# The Debian packages a benchmark needs, installed only when missing:
# sourced by the benchmarks (bench/peers.sh, bench/rival.sh).
#
#   need_commands COMMAND:PACKAGE ...   a program on the PATH
#   need_headers HEADER:PACKAGE ...     a header under /usr/include
#   need_python MODULE:PACKAGE ...      a module of the system's python3
#   install_needed                      installs what the above found missing
need=()
need_commands() { for p in "$@"; do command -v "${p%%:*}" >/dev/null || need+=("${p#*:}"); done; }
need_headers() { for h in "$@"; do [ -e "/usr/include/${h%%:*}" ] || need+=("${h#*:}"); done; }
need_python() { for m in "$@"; do /usr/bin/python3 -c "import ${m%%:*}" 2>/dev/null || need+=("${m#*:}"); done; }
install_needed() {
  [ ${#need[@]} -gt 0 ] || return 0
  echo "installing ${need[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}" >/dev/null
}
