#!/usr/bin/env bash
# Fails unless the raster library exports exactly the 35 entries that
# boardpaint binds by name, and nothing else.
set -u
so=$1
expected="_colidC _createObj _createObjex _desObj _eraseAll _getC _getWimp _lineOnly
_lineonlyarc _saveBp _setBkC _setC _sideC _sideLineC _sideLineR _sideP _sideR
_sideonlyarc _solidLineC _solidLineR _solidP _solidP_s _solidR _solidarcPol
_solidarcPol_thread _solidonlyarc _solidonlyarc_thread _tmp_buf_draw_end
_tmp_buf_draw_start _version _xxa _xxb _xxc _xxd _xxe"
want=$(echo $expected | tr ' ' '\n' | LC_ALL=C sort)
have=$(nm -D --defined-only "$so" | awk '{print $NF}' | LC_ALL=C sort)
if [ "$want" != "$have" ]; then
  echo "exports of $so differ:"
  diff <(echo "$want") <(echo "$have")
  exit 1
fi
