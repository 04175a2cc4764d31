#!/usr/bin/env bash
# Installs every Debian package DOVA needs to build, test and run.
# Idempotent: the package lists are refreshed only when something is missing.
set -euo pipefail

packages=(
  build-essential        # C and C++ compiler, make
  cmake                  # build description
  ninja-build            # build runner
  ccache                 # compiler cache between builds
  pkg-config             # finding libraries' compile flags
  clang                  # libFuzzer builds of the fuzz targets
  libclang-rt-14-dev     # clang's sanitizer and fuzzer runtimes
  binutils               # nm, for the check that modules export only flat entries
  googletest             # GoogleTest and GoogleMock sources
  libgtest-dev           # GoogleTest
  libgmock-dev           # GoogleMock
  libbenchmark-dev       # Google Benchmark for bench/
  qt6-base-dev           # Qt 6 Widgets, Gui, PrintSupport, Test: the window program and test images
  libgl-dev              # OpenGL headers that Qt 6 Gui's CMake package requires
  libpolyclipping-dev    # Clipper, under our polyclip stand-in
  libhpdf-dev            # libharu, under pdfwriter
  libfreetype-dev        # font outlines
  libfontconfig-dev      # fontconfig: the window program reads the system's font configuration ahead at start
  fonts-dejavu-core      # a known font for text drawn in tests
  fonts-liberation2      # Liberation Sans: the face device-context fonts named "Arial" draw with
  fonts-wqy-microhei     # a Chinese face: the program's default language draws its texts with it
  hershey-fonts-data     # public-domain stroke glyphs for the stroke font file
  gerbv                  # independent Gerber and drill renderer for comparisons
  poppler-utils          # pdftoppm: renders our PDF output in tests
  qpdf                   # validates our PDF output
  libtinyxml-dev         # TinyXML 2.6, the XML parser under the IPC-2581 import plug-in
  p7zip-full             # the program 7z: odbimport unpacks ODB++ archives with it
  locales                # localedef: tests build a decimal-comma locale to check settings numbers
  xvfb                   # X server without a screen: window tests with real X key events
  xauth                  # xvfb-run's authority file
  xdotool                # types keys into the Xvfb tests
  libxcb1-dev            # XCB: the Xvfb tests send a held key's events straight to a window
  python3-ezdxf          # independent DXF reader and writer: checks our DXF reader, writes binary DXF test inputs
  python3-shapely        # independent geometry: the selection gap query, the layer functions' areas
  python3-fonttools      # reads glyph contours from the installed font files: checks our text outlines
  libcurl4-openssl-dev   # libcurl over OpenSSL: the HTTPS requests of the settings exchange
  openssl                # makes the loopback server's certificates in the HTTPS tests
  zlib1g-dev             # zlib: the unpack tests write gzip bombs in a moment
  libssl-dev             # OpenSSL's TLS library: the loopback HTTPS server of the tests
  libqrcodegencpp-dev    # qrcodegen: QR code symbols drawn as module traces
  zbar-tools             # zbarimg: tests read back the QR codes boardcore encodes
  libzxing-dev           # zxing-cpp: qrmaker reads the QR codes of a picture of the board's selection
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
