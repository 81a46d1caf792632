# The tree-sitter C runtime and the grammars, compiled from the pinned npm packages.
# They dominate run time, so they are optimised even in debug builds, and they are
# compiled without debug info so ccache can share them between build directories.
set(_ts_root "${QUORVIX_NODE_MODULES}/tree-sitter/vendor/tree-sitter/lib")
set(_ts_c_options -O2 -g0 -w)
# A fuzzing build measures coverage of our own code only: the grammars' parse tables would add
# tens of thousands of features that say nothing about our readers and slow every input several
# times over. The sanitizers stay.
if(QUORVIX_FUZZ)
  list(APPEND _ts_c_options -fno-sanitize=fuzzer-no-link)
endif()

add_library(tree_sitter_runtime OBJECT "${_ts_root}/src/lib.c")
target_include_directories(tree_sitter_runtime PRIVATE "${_ts_root}/include" "${_ts_root}/src")
target_compile_options(tree_sitter_runtime PRIVATE ${_ts_c_options})
set_target_properties(tree_sitter_runtime PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Each grammar's parser.c and scanner.c share file names with the others, and each needs
# its own src/ on the include path, hence one object library per grammar.
set(_grammar_objects)
foreach(grammar python javascript typescript/typescript typescript/tsx rust)
  string(REPLACE "/" "_" _name "${grammar}")
  set(_src "${QUORVIX_NODE_MODULES}/tree-sitter-${grammar}/src")
  add_library(tree_sitter_grammar_${_name} OBJECT "${_src}/parser.c" "${_src}/scanner.c")
  target_include_directories(tree_sitter_grammar_${_name} PRIVATE "${_src}")
  target_compile_options(tree_sitter_grammar_${_name} PRIVATE ${_ts_c_options})
  list(APPEND _grammar_objects $<TARGET_OBJECTS:tree_sitter_grammar_${_name}>)
endforeach()

add_library(quorvix_tree_sitter STATIC $<TARGET_OBJECTS:tree_sitter_runtime> ${_grammar_objects})
target_include_directories(quorvix_tree_sitter SYSTEM PUBLIC "${_ts_root}/include" "${CMAKE_SOURCE_DIR}/cmake/include")
set_target_properties(quorvix_tree_sitter PROPERTIES LINKER_LANGUAGE C)
