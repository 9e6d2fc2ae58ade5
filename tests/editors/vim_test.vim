" The files of contrib/vim in a headless Vim: the highlighting of both
" assemblers at the places that places.json lists, the filetype plugins that
" choose the compiler, and the compiler files on diagnostics of both forms.
" Run as  vim -u NONE -i NONE -N -n -es -S vim_test.vim  with $SOURCE_DIR the
" root of the source tree; every failure is written to standard error and
" makes Vim exit with a non-zero status.

let s:failures = []

function s:expect(got, want, what) abort
  if string(a:got) !=# string(a:want)
    call add(s:failures, a:what . ': got ' . string(a:got) . ', want ' . string(a:want))
  endif
endfunction

" What a user sees at a character: the highlight group that its syntax item
" links to, named by the kinds of places.json; 'plain' for no highlighting.
" (synIDtrans would go on to the end of the chain, where Number and String
" are both Constant.)
let s:kinds = {'Comment': 'comment', 'Identifier': 'label', 'Statement': 'mnemonic',
      \ 'PreProc': 'directive', 'Number': 'number', 'Character': 'char',
      \ 'Special': 'immediate', 'String': 'string', 'Macro': 'parameter'}

function s:kind_at(lnum, col) abort
  let item = synIDattr(synID(a:lnum, a:col, 1), 'name')
  if item ==# ''
    return 'plain'
  endif
  return get(s:kinds, matchstr(execute('highlight ' . item), 'links to \zs\S\+'), 'plain')
endfunction

function s:check_places(root, entry) abort
  execute 'edit ' . fnameescape(a:root . '/' . a:entry.file)
  let where = a:entry.file
  " A file with a modeline picks its file type itself, over Vim's asm.
  if getline('$') =~# 'vim: ft='
    call s:expect(&filetype, a:entry.language, where . ': file type from the modeline')
  else
    execute 'setlocal filetype=' . a:entry.language
  endif
  call s:expect(get(b:, 'current_syntax', ''), a:entry.language, where . ': syntax')
  call s:expect(get(b:, 'current_compiler', ''), a:entry.language, where . ': compiler')
  call s:expect(&l:makeprg, a:entry.language . ' %:S $* - nol gnu', where . ': makeprg')
  let lines = getline(1, '$')
  for place in a:entry.places
    let [text, token, kind] = place[0 : 2]
    let found = filter(range(len(lines)), {_, i -> stridx(lines[i], text) >= 0})
    if len(found) != 1
      call add(s:failures, where . ': ' . len(found) . ' lines hold ' . string(text))
      continue
    endif
    let col = -1
    for _ in range(len(place) > 3 ? place[3] : 1)
      let col = stridx(lines[found[0]], token, col + 1)
    endfor
    if col < 0
      call add(s:failures, where . ': no ' . string(token) . ' in ' . string(text))
      continue
    endif
    for c in range(col + 1, col + len(token))
      let got = s:kind_at(found[0] + 1, c)
      if got !=# kind
        call add(s:failures, printf('%s:%d:%d: %s in %s is %s, not %s', where, found[0] + 1,
              \ c, string(lines[found[0]][c - 1]), string(token), got, kind))
        break
      endif
    endfor
  endfor
  bwipeout!
endfunction

" Both forms of diagnostics among lines that are none; only the diagnostics
" reach the quickfix list, each with its file, line, kind and message.
function s:check_compiler(program) abort
  enew!
  execute 'compiler ' . a:program
  let other = a:program ==# 'asm-a' ? 'asm-b' : 'asm-a'
  let lines = ['  main.asm,12:  Error -> Unrecognized Mnemonic',
        \ '  sub/t,wo.asm,3:  Warning --- Label too long',
        \ 'NOTE -> Many bytes; listing abbreviated',
        \ '0012 1000 86 01          ldaa #1',
        \ 'main.asm:12: error: Unrecognized Mnemonic',
        \ 'sub/t,wo.asm:3: warning: Label too long',
        \ 'main.asm:6: note: Many bytes; listing abbreviated',
        \ a:program . ": error: can't open missing.asm",
        \ a:program . ': fatal error: Unrecognized option on command line: frob',
        \ other . ': error: not this program',
        \ 'Number of errors 1']
  " :make reads its output with the buffer's 'errorformat', as this does.
  let items = getqflist({'lines': lines, 'efm': &l:errorformat}).items
  let got = map(items, {_, e -> [e.valid, bufname(e.bufnr), e.lnum, e.type, e.text]})
  call s:expect(got, [
        \ [1, 'main.asm', 12, 'E', 'Unrecognized Mnemonic'],
        \ [1, 'sub/t,wo.asm', 3, 'W', 'Label too long'],
        \ [1, 'main.asm', 12, 'e', 'Unrecognized Mnemonic'],
        \ [1, 'sub/t,wo.asm', 3, 'w', 'Label too long'],
        \ [1, 'main.asm', 6, 'n', 'Many bytes; listing abbreviated'],
        \ [1, '', 0, 'e', "can't open missing.asm"],
        \ [1, '', 0, 'e', 'Unrecognized option on command line: frob']],
        \ a:program . ' quickfix list')
  bwipeout!
endfunction

try
  if !has('syntax') || !has('quickfix')
    throw 'this Vim lacks syntax or quickfix support; install a full Vim (Debian: vim)'
  endif
  let s:root = $SOURCE_DIR
  execute 'set runtimepath^=' . fnameescape(s:root . '/contrib/vim')
  filetype plugin on
  syntax on
  set modeline
  let s:table = json_decode(join(readfile(s:root . '/tests/editors/places.json'), "\n"))
  for s:entry in s:table.files
    call s:check_places(s:root, s:entry)
  endfor
  call s:check_compiler('asm-a')
  call s:check_compiler('asm-b')
catch
  call add(s:failures, 'stopped: ' . v:exception . ' at ' . v:throwpoint)
endtry

if empty(s:failures)
  qall!
endif
call writefile(s:failures, '/dev/stderr')
cquit!
