#!/usr/bin/env bash
# Fails unless the module exports exactly the draw entries boardcore binds.
set -u
want="_getVersion _draw_getDrawObj _draw_getDrawObjex _draw_setBkColor _draw_DestroyDrawObj
_draw_getimgwidth _draw_setViewWH _draw_getimgheight _draw_setLogicRec _draw_setLogicRecReal
_draw_moveOffsetDP _draw_moveLPtoMiddle _draw_grid_xydis _draw_LtoD _draw_DtoL1 _draw_DPtoLPx
_draw_LPtoDPx _draw_DPtoLPxscreen _draw_LPtoDPxscreen _draw_zoom _draw_setDrawMode _draw_getDrawMode
_draw_setC _draw_getC _draw_clearImage _draw_drawObjLine _draw_drawObjINTS _draw_drawObjText
_draw_drawObjText_rec _draw_drawObjFlash _draw_drawObjFlash_angleFirst _draw_drawOrign
_draw_wdisplayImage _draw_wdisplayImage2 _draw_saveToBmpFile _draw_getWinBmp _draw_text_01_angleFirst
_draw_text_01_angleFirst_getlines _draw_text_01_angleFirst_lout _draw_markorg _neg_mul_start _neg_mul_end"
have=$(nm -D --defined-only "$1" | awk '{print $NF}' | sort)
expected=$(echo $want | tr ' ' '\n' | sort)
if [ "$have" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$have")
  exit 1
fi
