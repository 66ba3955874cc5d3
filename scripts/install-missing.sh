# Sourced by the setup scripts: install_missing [--updated] PACKAGE...
# installs the packages that are not installed yet (with sudo when not root), waiting for
# another apt to finish rather than failing. --updated: apt's lists were just refreshed.
install_missing() {
    local updated=0
    if [ "${1:-}" = --updated ]; then updated=1; shift; fi
    local apt=(apt-get -o DPkg::Lock::Timeout=900) missing=() p
    [ "$(id -u)" -ne 0 ] && apt=(sudo "${apt[@]}")
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Installing: ${missing[*]}"
    [ $updated -eq 1 ] || "${apt[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}
