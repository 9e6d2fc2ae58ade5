" Vim syntax file
" Language:	asm-b, the assembler language of target B
" No file name selects it: pick it with ":set filetype=asm-b", in a modeline
" or an autocmd (see the README).

if exists("b:current_syntax")
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

call crossasm#syntax()

" The instructions that read an operand, and those that read none: on their
" line everything after the mnemonic is comment.
syntax keyword crossasmMnemonic contained nextgroup=crossasmOperand skipwhite
      \ add adda and anda bam bap bcc bclr bcs beq bhs blo bne brclr brset bset
      \ cmp cmpa dec inc jmp jsr lda ldxi ldyi mvi sta sub suba
syntax keyword crossasmInherent contained nextgroup=crossasmTrailer skipwhite
      \ asla clra clrx clry coma deca decx decy dex dey inca incx incy inx iny
      \ nop rola rrb rti rts stop tax tay txa tya wait

let b:current_syntax = "asm-b"

let &cpo = s:cpo_save
unlet s:cpo_save
