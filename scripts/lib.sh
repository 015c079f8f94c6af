# Shared helpers of the scripts: package check and a headless display.
# Sourced, not run.

vornis_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Installs the packages of scripts/deps that are missing (as root), or prints
# the one command that installs them and fails (as another user).
vornis_install_deps() {
  local missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed' || missing+=("$pkg")
  done < "$vornis_root/scripts/deps"
  [[ ${#missing[@]} -eq 0 ]] && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Runs a command under a private Xvfb display unless one is usable already.
vornis_with_display() {
  if [[ -n "${DISPLAY:-}" ]] && command -v xdpyinfo >/dev/null && xdpyinfo >/dev/null 2>&1; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1600x1200x24 +extension GLX +render -noreset" "$@"
  fi
}

# Parallel jobs: VORNIS_JOBS, else every processor.
vornis_jobs() { echo "${VORNIS_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }
