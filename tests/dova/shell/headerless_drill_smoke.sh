#!/bin/sh
# Drill files without a header opened the automatic way (named on the
# command line) in the built program over the real libraries, offscreen,
# beside a Gerber copper layer whose pads sit where the holes were written.
# - An 8-digit file whose hole-size table is in mils (as one CAD tool writes
#   it, its parameter file left behind): inch 3.5, so every hole lands on its
#   pad, painted in the drill layer's colour at the pad's centre, and the
#   fitted view is the copper layer's alone.
# - A file that states nothing (inch 2.4, leading zeros kept, as another
#   tool writes it): the reader starts from the format dialog's values
#   (absolute, metric, leading zeros left out, 3.3) with the zeros the numbers
#   show, so its holes land 2.54 times nearer the origin, off the pads; the
#   layer list names the format taken ("AMT33") so the user knows to read the
#   file again through the format dialog.
# Arguments: program folder, picture folder.
set -u
bin=$1; pictures=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/dova" "$tmp/board" "$tmp/config"
cp "$bin/dova" "$tmp/dova/"
for f in "$bin"/*.so "$bin"/*.bn "$bin"/*.txt; do [ -e "$f" ] && cp "$f" "$tmp/dova/"; done
for d in Language images; do [ -d "$bin/$d" ] && cp -r "$bin/$d" "$tmp/dova/"; done

# Pad centres [0.1 mil], the holes' places.
pads="13050,18450 13300,19550 25900,22600 24100,22600 13400,4000 16500,6150 5000,5000 27000,5000"
{
  printf '%%FSLAX24Y24*%%\n%%MOIN*%%\n%%ADD10C,0.0800*%%\n%%ADD11C,0.0100*%%\nD10*\n'
  for p in $pads; do printf 'X%sY%sD03*\n' "${p%,*}" "${p#*,}"; done
  printf 'D11*\nX0Y0D02*\nX30000Y0D01*\nX30000Y25000D01*\nX0Y25000D01*\nX0Y0D01*\nM02*\n'
} > "$tmp/board/pads.gtl"
{
  printf ';LEADER: 12 \n;HEADER: \n'
  printf ';T01 Holesize 1. = 20.000000 Tolerance = +3.000000/-3.000000 PLATED MILS Quantity = 8\n%%\nG90\nT01\n'
  for p in $pads; do printf 'X%08dY%08d\n' "$(( ${p%,*} * 10 ))" "$(( ${p#*,} * 10 ))"; done
  printf 'M30\n'
} > "$tmp/board/mils.drl"
{
  # Inch 2.4 with the leading zeros kept and the trailing ones left out.
  printf '%%\nT1C.020F095S3\n'
  for p in $pads; do
    printf 'X%sY%s\n' "$(printf '%06d' "${p%,*}" | sed 's/0*$//')" "$(printf '%06d' "${p#*,}" | sed 's/0*$//')"
  done
  printf 'T0\nM30\n'
} > "$tmp/board/plain.drl"

status=0
run() {  # name, files...; leaves the last report line in $last
  name=$1; shift
  report="$tmp/$name.jsonl"
  (cd "$tmp/board" && XDG_CONFIG_HOME="$tmp/config" DOVA_VIEW_REPORT="$report" DOVA_EXIT_AFTER_PAINT=1 \
    QT_QPA_PLATFORM=offscreen timeout 120 "$tmp/dova/dova" "$@" >"$tmp/$name.log" 2>&1)
  code=$?
  last=""
  if [ $code -ne 0 ]; then echo "$name: dova exited with $code"; tail -20 "$tmp/$name.log"; status=1; return 1; fi
  last=$(tail -n 1 "$report")
  mkdir -p "$pictures"
  [ -e "$report.png" ] && cp "$report.png" "$pictures/$name.png"
  return 0
}
field() { printf '%s' "$last" | python3 -c "import json,sys; l=json.load(sys.stdin); print($1)"; }

run copper pads.gtl && copper_window=$(field 'l["window"]')
if run mils pads.gtl mils.drl; then
  [ "$(field 'l["window"]')" = "$copper_window" ] ||
    { echo "mils: the holes move the fitted view: $(field 'l["window"]'), the copper alone $copper_window"; status=1; }
  [ "$(field '[x.get("label","") for x in l["layers"] if x["name"]=="mils.drl"]')" = "['AIN35']" ] ||
    { echo "mils: the drill layer does not name its format AIN35: $last"; status=1; }
  # Each pad's centre shows the drill layer's colour: the hole is on it.
  python3 - "$tmp/mils.jsonl.png" "$last" "$pads" <<'EOF' || status=1
import json, struct, sys, zlib
def png_pixels(path):
    data = open(path, 'rb').read()
    pos, idat, w, h, ctype = 8, b'', 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8]); body = data[pos + 8:pos + 8 + n]; pos += 12 + n
        if kind == b'IHDR': w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
        elif kind == b'IDAT': idat += body
    bpp = {2: 3, 6: 4}[ctype]; raw = zlib.decompress(idat); stride = w * bpp; rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0; b = prev[i]; c = prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line); prev = line
    return w, h, lambda x, y: '#%02x%02x%02x' % tuple(rows[y][x * bpp:x * bpp + 3])
w, h, pixel = png_pixels(sys.argv[1])
line = json.loads(sys.argv[2]); win = line['window']
drill = [l['colour'] for l in line['layers'] if l['name'] == 'mils.drl'][0]
bad = 0
for p in sys.argv[3].split():
    x, y = (int(v) / 1e4 for v in p.split(','))
    px, py = round((x - win['x']) * win['ppi']), h - 1 - round((y - win['y']) * win['ppi'])
    if pixel(px, py) != drill:
        print('mils: the pad at (%g, %g) in shows %s at pixel (%d, %d), not the hole colour %s' % (x, y, pixel(px, py), px, py, drill)); bad = 1
sys.exit(bad)
EOF
fi
if run plain pads.gtl plain.drl; then
  [ "$(field '[x.get("label","") for x in l["layers"] if x["name"]=="plain.drl"]')" = "['AMT33']" ] ||
    { echo "plain: the drill layer does not name the dialog's format AMT33: $last"; status=1; }
fi
[ $status -eq 0 ] && echo "header-less drill files: holes on their pads (AIN35), the plain file named AMT33"
exit $status
