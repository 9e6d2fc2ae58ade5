" Vim filetype plugin file
" Language:	asm-a, the assembler language of target A

" Vim's own asm plugin, which runs first for a file named *.asm, sets
" b:did_ftplugin and leaves no way to undo it; so only this plugin's own run
" for the buffer keeps it from running again.
if get(b:, "did_ftplugin", "") ==# "asm-a"
  finish
endif
let b:did_ftplugin = "asm-a"

" ';' starts a comment anywhere on a line, '*' in the first column.
setlocal comments=:*,:; commentstring=;\ %s
compiler asm-a

let b:undo_ftplugin = "setlocal comments< commentstring< makeprg< errorformat<"
      \ . " | unlet! b:current_compiler"
