# The page itself (browser build): the program becomes bin/catalogue.js and
# bin/catalogue.wasm, beside the page that runs them.
target_sources(frontends_web PRIVATE ${CMAKE_CURRENT_LIST_DIR}/web_page.cpp)
# ASYNCIFY lets the key wait suspend the program until the page has a key;
# the stack it saves there is a handful of frames deep.
target_link_options(frontends_web INTERFACE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sEXIT_RUNTIME=1
  "-sEXPORTED_RUNTIME_METHODS=['stringToUTF8']")

foreach(page_file index.html page.css page.js)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${page_file} ${PROJECT_BINARY_DIR}/bin/${page_file} COPYONLY)
endforeach()
