# The page itself (browser build): one self-contained bin/index.html that
# holds the program (its script and its WebAssembly), the page's script and
# style and its icon, so that it needs nothing else: opened from a disk, sent
# as an attachment or served by any static server.
target_sources(frontends_web PRIVATE ${CMAKE_CURRENT_LIST_DIR}/web_page.cpp)
# ASYNCIFY lets the key wait suspend the program until the page has a key;
# the stack it saves there is a handful of frames deep. It instruments every
# function that might be on that stack, which is any that makes an indirect
# call: the C and C++ libraries (printf's writers, std::function, ...) never
# call back into a key wait, so they are left as they are: 16 KB less. Nor
# do the graphics layer and the seam (getch is no part of their namespace),
# the file layer, the seam's show_ calls (through to each front end) or the
# key queue.
# (The list names those left after link-time optimization: it warns of others.)
set(page_library_functions printf_core pad out fputs fflush pop_arg fiprintf __fwritex
    __cxxabiv1::* std::* operator.new* dynCall_* legalstub*
    gfx::* files::* *::show_* frontends::KeyQueue::*)
list(JOIN page_library_functions "','" page_library_functions)
# The page's size is its start-up time: -Oz, the small allocator, only the Module settings
# page.js gives, the browser's own UTF-8 decoder, and no runtime shut down
# after main (the front end's end is told by its destructor, in main).
target_link_options(frontends_web INTERFACE
  -Oz -sWASM_ASYNC_COMPILATION=0 -sMALLOC=emmalloc -sTEXTDECODER=2 -sALLOW_MEMORY_GROWTH=1
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_REMOVE=['${page_library_functions}']"
  -sENVIRONMENT=web -sEXIT_RUNTIME=0
  "-sINCOMING_MODULE_JS_API=['arguments','onRuntimeInitialized','onAbort','print','printErr','wasmBinary']"
  "-sEXPORTED_RUNTIME_METHODS=['stringToUTF8']")

# The page's icon, as a data: URI: the program's own, or any other SVG.
set(CATALOGUE_PAGE_ICON "" CACHE FILEPATH
    "The web page's icon, an SVG file (empty: the program's icon in docs/icons)")
set(page_icon ${CATALOGUE_PAGE_ICON})
if(NOT page_icon AND EXISTS ${PROJECT_SOURCE_DIR}/docs/icons/catalogue.svg)
  set(page_icon ${PROJECT_SOURCE_DIR}/docs/icons/catalogue.svg)
endif()

# Put together after each link of the program, the executable target
# `catalogue`: its script and its WebAssembly beside it go into the page.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(page ${PROJECT_BINARY_DIR}/bin/index.html)
add_custom_command(OUTPUT ${page}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/assemble_page.py ${CMAKE_CURRENT_LIST_DIR}
          $<TARGET_FILE:catalogue> $<TARGET_FILE_DIR:catalogue>/$<TARGET_FILE_BASE_NAME:catalogue>.wasm
          "${page_icon}" ${page}
  DEPENDS catalogue ${CMAKE_CURRENT_LIST_DIR}/assemble_page.py ${CMAKE_CURRENT_LIST_DIR}/index.html
          ${CMAKE_CURRENT_LIST_DIR}/page.css ${CMAKE_CURRENT_LIST_DIR}/page.js
          ${CMAKE_CURRENT_LIST_DIR}/licences.txt ${page_icon}
  COMMENT "Putting the web page together")
add_custom_target(web_page ALL DEPENDS ${page})
