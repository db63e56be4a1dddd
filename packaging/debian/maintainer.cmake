# The package's maintainer, "Name <address>", taken from the environment as
# Debian's own tools (dch) take it: the name from DEBFULLNAME, else NAME; the
# address from DEBEMAIL, else EMAIL, which may also carry the name as
# "Name <address>". Sets ZOLAN_MAINTAINER, and ZOLAN_MAINTAINER_UNSET when
# neither is given and the placeholder below stands in: it is no address
# anyone reads, and lintian says so (bogus-mail-host).
set(name "$ENV{DEBFULLNAME}")
if(name STREQUAL "")
  set(name "$ENV{NAME}")
endif()
set(address "$ENV{DEBEMAIL}")
if(address STREQUAL "")
  set(address "$ENV{EMAIL}")
endif()
if(address MATCHES "^(.*[^ ]) *<([^>]+)>$")
  if(name STREQUAL "")
    set(name "${CMAKE_MATCH_1}")
  endif()
  set(address "${CMAKE_MATCH_2}")
endif()
if(name STREQUAL "" OR address STREQUAL "")
  set(ZOLAN_MAINTAINER "ZOLAN workshop suite <zolan@localhost>")
  set(ZOLAN_MAINTAINER_UNSET TRUE)
else()
  set(ZOLAN_MAINTAINER "${name} <${address}>")
  set(ZOLAN_MAINTAINER_UNSET FALSE)
endif()

# Run on its own (cmake -P, as ./package.sh does), it says whom the package
# will name, or that nobody is named.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(ZOLAN_MAINTAINER_UNSET)
    message(NOTICE
      "Nota: DEBFULLNAME y DEBEMAIL no están definidas. El paquete nombra como\n"
      "responsable a ${ZOLAN_MAINTAINER},\n"
      "una dirección que nadie lee, y lintian lo rechaza (bogus-mail-host).\n"
      "Para un paquete que se pueda entregar, defínalas y vuelva a empezar:\n"
      "  DEBFULLNAME=\"Ana Pérez\" DEBEMAIL=ana@example.org ./package.sh")
  else()
    message(NOTICE "Responsable del paquete: ${ZOLAN_MAINTAINER}")
  endif()
endif()
