# The editor files of contrib/ in the editors' own engines: a headless Vim
# for contrib/vim, and for contrib/vscode the TextMate engine of VS Code from
# the npm packages that `npm ci --ignore-scripts` installs in this folder.
# AUTO leaves out what this machine lacks, and says so; ON makes it an error.
set(EDITOR_TESTS AUTO CACHE STRING "Editor tests: AUTO (those this machine can run), ON (all, or fail) or OFF")
set_property(CACHE EDITOR_TESTS PROPERTY STRINGS AUTO ON OFF)

set(editors_dir ${CMAKE_CURRENT_LIST_DIR})

function(editor_test_missing what)
  if(EDITOR_TESTS STREQUAL "ON")
    message(FATAL_ERROR "EDITOR_TESTS is ON, but ${what}")
  endif()
  message(STATUS "Editor test left out: ${what}")
endfunction()

if(NOT EDITOR_TESTS STREQUAL "OFF")
  find_program(VIM_PROGRAM vim)
  if(VIM_PROGRAM)
    add_test(NAME editors.vim
             COMMAND ${VIM_PROGRAM} -u NONE -i NONE -N -n -es -S ${editors_dir}/vim_test.vim)
    set_tests_properties(editors.vim PROPERTIES ENVIRONMENT "SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  else()
    editor_test_missing("vim was not found (Debian: apt-get install vim)")
  endif()

  find_program(NODE_PROGRAM NAMES node nodejs)
  if(NOT NODE_PROGRAM)
    editor_test_missing("node was not found (Debian: apt-get install nodejs npm)")
  elseif(NOT EXISTS ${editors_dir}/node_modules/vscode-textmate/package.json
         OR NOT EXISTS ${editors_dir}/node_modules/vscode-oniguruma/package.json)
    editor_test_missing("the npm packages are missing (run npm ci --ignore-scripts in ${editors_dir}, then cmake again)")
  else()
    add_test(NAME editors.vscode COMMAND ${NODE_PROGRAM} --test ${editors_dir}/grammar.test.js)
    set_tests_properties(editors.vscode PROPERTIES ENVIRONMENT "SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endif()
