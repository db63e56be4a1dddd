# The release the build makes, from the suite's version (PROJECT_VERSION, the
# top CMakeLists.txt) and the changelog (debian/changelog.in), read when the
# build is configured. The changelog's first entry is the version's own: its
# heading is made from the version, the entries after it are the earlier
# versions, newest first. Sets:
#   ZOLAN_VERSION          the version
#   ZOLAN_RELEASE_EPOCH    the time of the first entry, in seconds since 1970:
#                          SOURCE_DATE_EPOCH, the time of every file in the
#                          package, so that two builds of a tree are identical
#   ZOLAN_RELEASE_MONTH    its month, as the manual pages' footers give it
#                          ("enero de 2027")
set(ZOLAN_VERSION ${PROJECT_VERSION})
set(changelog_in ${CMAKE_CURRENT_LIST_DIR}/changelog.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_in})
file(STRINGS ${changelog_in} headings REGEX "^zolan \\(")
file(STRINGS ${changelog_in} trailers REGEX "^ -- ")
list(GET headings 0 first)
if(NOT first MATCHES "^zolan \\(@ZOLAN_VERSION@\\) ")
  message(FATAL_ERROR "${changelog_in}: the first entry is the version's own, headed "
                      "\"zolan (@ZOLAN_VERSION@) ...\", not \"${first}\"")
endif()
# The earlier versions, each lower than the one before it.
set(newer ${ZOLAN_VERSION})
list(SUBLIST headings 1 -1 earlier)
foreach(heading ${earlier})
  string(REGEX REPLACE "^zolan \\(([^)]+)\\).*" "\\1" version "${heading}")
  if(NOT version VERSION_LESS newer)
    message(FATAL_ERROR "${changelog_in}: the entry of ${version} follows that of ${newer}: "
                        "a new version needs an entry of its own above the others")
  endif()
  set(newer ${version})
endforeach()
list(GET trailers 0 trailer)
if(NOT trailer MATCHES "  ([A-Z][a-z][a-z], [0-9]+ ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) [0-9:]+ [+-][0-9]+)$")
  message(FATAL_ERROR "${changelog_in}: no date in the first entry's last line \"${trailer}\"")
endif()
set(release_date "${CMAKE_MATCH_1}")
set(month "${CMAKE_MATCH_2}")
set(year "${CMAKE_MATCH_3}")
execute_process(COMMAND date -u -d "${release_date}" +%s OUTPUT_VARIABLE ZOLAN_RELEASE_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(months Jan enero Feb febrero Mar marzo Apr abril May mayo Jun junio Jul julio Aug agosto
           Sep septiembre Oct octubre Nov noviembre Dec diciembre)
list(FIND months ${month} at)
math(EXPR at "${at} + 1")
list(GET months ${at} mes)
set(ZOLAN_RELEASE_MONTH "${mes} de ${year}")
