# Writes OUTPUT, the page: index.html from SOURCE with the page's style,
# its script, the program's script (PROGRAM, the WebAssembly inside it) and
# the icon (ICON, an SVG; none when empty) put in.
#   cmake -DSOURCE=dir -DPROGRAM=catalogue.js -DICON=icon.svg -DOUTPUT=index.html
#         -P assemble_page.cmake
foreach(input ${SOURCE}/index.html ${SOURCE}/page.css ${SOURCE}/page.js ${PROGRAM} ${ICON})
  if(NOT EXISTS ${input})
    message(FATAL_ERROR "The web page needs ${input}, which is missing.")
  endif()
endforeach()
if(ICON AND NOT ICON MATCHES "\\.svg$")
  message(FATAL_ERROR "The web page's icon must be an SVG file: ${ICON}")
endif()

file(READ ${SOURCE}/page.css page_style)
file(READ ${SOURCE}/page.js page_script)
file(READ ${PROGRAM} program_script)
# The page's own comments and indentation are for its readers, not for the
# download: lines that are whole comments go, and so do the spaces that
# start a line (page.js has no string running over a line).
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" page_script "${page_script}")
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" page_style "${page_style}")
foreach(text page_script page_style)
  string(REGEX REPLACE "\n[ \t]+" "\n" ${text} "${${text}}")
  string(REGEX REPLACE "\n\n+" "\n" ${text} "${${text}}")
endforeach()
# An inline script ends at the first "</script" in it, wherever it stands.
foreach(script page_script program_script)
  string(TOLOWER "${${script}}" lower)
  string(FIND "${lower}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${script} holds \"</script\", which would end it inside the page.")
  endif()
endforeach()

# The icon as a data: URI, its text percent-encoded where a URI or the
# attribute's quotes need it; line breaks and indentation go.
set(page_icon "data:,")
if(ICON)
  file(READ ${ICON} icon)
  # Its comments and the XML declaration are of no use to the browser.
  string(REGEX REPLACE "<!--([^-]|-[^-])*-->" "" icon "${icon}")
  string(REGEX REPLACE "<\\?xml[^>]*>" "" icon "${icon}")
  string(REGEX REPLACE "[\r\n]+[ \t]*" " " icon "${icon}")
  string(STRIP "${icon}" icon)
  string(REPLACE "%" "%25" icon "${icon}")
  foreach(pair "#;%23" "\";%22" "<;%3C" ">;%3E")
    list(GET pair 0 character)
    list(GET pair 1 code)
    string(REPLACE "${character}" "${code}" icon "${icon}")
  endforeach()
  set(page_icon "data:image/svg+xml,${icon}")
endif()

configure_file(${SOURCE}/index.html ${OUTPUT} @ONLY)
