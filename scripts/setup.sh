#!/usr/bin/env bash
# One place for every install step: the README's commands and CI all run this.
set -euo pipefail
cd "$(dirname "$0")/.."

# libjpeg62-turbo-dev: JPEG encode and MJPEG decode; linux-libc-dev: the V4L2 header of the camera backend
PKGS=(build-essential cmake pkg-config git
      libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
      libsqlite3-dev libbrotli-dev libssl-dev nlohmann-json3-dev libasio-dev libicu-dev
      libgtest-dev googletest libjpeg62-turbo-dev linux-libc-dev clang-format clang-tidy
      # openssl: the script hashes of the asset table checked against another implementation
      openssl
      # the sanitized tests and the fuzz targets: clang, its sanitizer and libFuzzer runtimes, and
      # llvm-symbolizer for readable reports
      clang libclang-rt-dev llvm
      xvfb xauth xdotool dbus-x11 at-spi2-core fonts-dejavu-core libgl1-mesa-dri libegl-mesa0
      nodejs npm
      # the faces served under the twelve font families (web/fonts/faces.ts), and the converter
      # that turns an OpenType CFF face into the TrueType file a family is served as
      python3-fonttools fonts-comfortaa fonts-engadget fonts-eurofurence fonts-f500 fonts-ferrite-core
      fonts-glasstty fonts-jura fonts-national-park fonts-okolaks fonts-roboto-slab fonts-sixtyfour
      fonts-yanone-kaffeesatz)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# node and npm may come from outside Debian's packages on some machines
if command -v node >/dev/null && command -v npm >/dev/null; then
  tmp=(); for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || tmp+=("$p"); done
  missing=("${tmp[@]+"${tmp[@]}"}")
fi
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
