# Looks into the Debian package the fixture made in OUT: the control fields
# (the dependencies the Debian tools found, the maintainer from the
# environment, the installed size), the commands, the program folder, the
# manual pages, the documents, and nothing of the build (tests, benchmarks,
# the build tree's mark).
file(READ ${OUT}/deb deb)
execute_process(COMMAND dpkg-deb -f ${deb} Package Maintainer Depends Recommends Installed-Size
                OUTPUT_VARIABLE fields)
execute_process(COMMAND dpkg-deb -c ${deb} OUTPUT_VARIABLE contents)
set(failures "")
string(REPLACE "," ";" pages "${PAGES}")
set(wanted_pages)
foreach(page ${pages})
  list(APPEND wanted_pages "./usr/share/man/man1/${page}.gz\n")
endforeach()
foreach(want "Package: zolan" "Maintainer: ${MAINTAINER}\n" "libc6 (>= " "Recommends: libasound2")
  string(FIND "${fields}" "${want}" at)
  if(at EQUAL -1)
    string(APPEND failures "control lacks \"${want}\"\n")
  endif()
endforeach()
# The C++ run-time is linked in, the terminal database read by the suite
# itself, the sound library loaded at the first tone.
string(REGEX MATCH "Depends:[^\n]*" depends "${fields}")
foreach(unwanted "libstdc++" "libgcc" "libtinfo" "libasound")
  string(FIND "${depends}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    string(APPEND failures "Depends names ${unwanted}\n")
  endif()
endforeach()
# Installed-Size is in KiB: at most 10 MB (10 000 000 bytes) installed.
string(REGEX MATCH "Installed-Size: ([0-9]+)" size "${fields}")
if(NOT size OR CMAKE_MATCH_1 GREATER 9765)
  string(APPEND failures "Installed-Size ${CMAKE_MATCH_1} KiB: more than 10 MB\n")
endif()
set(doc "./usr/share/doc/zolan")
foreach(want "./usr/bin/voxmar -> ../libexec/zolan/voxmar" "./usr/libexec/zolan/voxmar\n"
             "./usr/bin/zolan -> ../libexec/zolan/zolan" "./usr/libexec/zolan/zolan\n"
             "./usr/libexec/zolan/zolan-serve\n"
             "./usr/libexec/zolan/calculo\n" "./usr/lib/zolan/libzolan_kit.so\n" ${wanted_pages}
             "${doc}/README.md.gz\n" "${doc}/copyright\n" "${doc}/changelog.gz\n"
             "./usr/share/lintian/overrides/zolan\n")
  string(FIND "${contents}" "${want}" at)
  if(at EQUAL -1)
    string(APPEND failures "package lacks ${want}\n")
  endif()
endforeach()
# The developers' README stays in the tree.
foreach(unwanted "_test" "bench" "probe" ".own-workshop" "/usr/local" "/lib/lib" "README.md\n")
  string(FIND "${contents}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    string(APPEND failures "package holds ${unwanted}\n")
  endif()
endforeach()
# The changelog's entry is signed by the same maintainer.
execute_process(COMMAND gzip -dc ${OUT}/root/usr/share/doc/zolan/changelog.gz OUTPUT_VARIABLE changelog)
string(FIND "${changelog}" "\n -- ${MAINTAINER}  " at)
if(at EQUAL -1)
  string(APPEND failures "the changelog is not signed by ${MAINTAINER}:\n${changelog}\n")
endif()
# One version everywhere: the changelog's first entry and the manual pages'
# footers name the package's.
execute_process(COMMAND dpkg-deb -f ${deb} Version OUTPUT_VARIABLE version
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT changelog MATCHES "^zolan \\(${version}\\) ")
  string(APPEND failures "the changelog's first entry is not ${version}'s\n")
endif()
foreach(page ${pages})
  execute_process(COMMAND gzip -dc ${OUT}/root/usr/share/man/man1/${page}.gz OUTPUT_VARIABLE text)
  string(REGEX MATCH "\n\\.TH [^\n]*" heading "${text}")
  string(FIND "${heading}" "\"zolan ${version}\"" at)
  if(at EQUAL -1)
    string(APPEND failures "${page}'s footer does not say zolan ${version}: ${heading}\n")
  endif()
endforeach()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}\n${fields}\n${contents}")
endif()
