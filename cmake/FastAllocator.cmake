# quorvix_use_fast_allocator(<executable>)
# A parse and a metric walk allocate and free millions of small objects per large tree. mimalloc
# serves them faster than the C library's allocator, from a heap per thread, so every program that
# parses real trees links it in place of malloc. Sanitizer and fuzzing builds keep the allocator
# their runtime brings.
if(NOT QUORVIX_SANITIZE AND NOT QUORVIX_FUZZ)
  find_package(mimalloc REQUIRED)
endif()

function(quorvix_use_fast_allocator target)
  if(NOT QUORVIX_SANITIZE AND NOT QUORVIX_FUZZ)
    # The library replaces malloc by being loaded before the C library; the program only sets its
    # options, before main runs.
    target_link_libraries(${target} PRIVATE mimalloc)
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/fast_allocator_settings.cpp")
  endif()
endfunction()
