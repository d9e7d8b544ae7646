# The installed tree as a player's machine gets it: a DESTDIR install of the build, whose game starts
# headless and plays the assets installed beside it (the build tree's are out of its reach), with
# the desktop entry, the icons, the metadata, the man pages and the service unit in their places.
#
#   cmake -DBUILD=... -DPREFIX=... -DOUT=... -P install_tree.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${OUT} ${CMAKE_COMMAND} --install ${BUILD}
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the install failed:\n${log}")
endif()
set(root ${OUT}${PREFIX})

foreach(file bin/nerlo-rummo bin/nerlo-master share/nerlo-rummo/rooms/order.txt
             share/nerlo-rummo/sprites/characters.spr share/applications/nerlo-rummo.desktop
             share/metainfo/example.nerlorummo.game.metainfo.xml share/man/man6/nerlo-rummo.6.gz
             share/man/man8/nerlo-master.8.gz lib/systemd/system/nerlo-master.service)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()
foreach(n 16 22 24 32 48 64 128 256)
  set(icon ${root}/share/icons/hicolor/${n}x${n}/apps/nerlo-rummo.png)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "the install lacks the ${n} pixel icon")
  endif()
  file(READ ${icon} header LIMIT 24 HEX)
  # The PNG signature, then IHDR's width and height.
  string(SUBSTRING ${header} 32 16 size)
  math(EXPR expected "${n}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" expected ${expected})
  string(LENGTH ${expected} len)
  math(EXPR zeros "8 - ${len}")
  string(REPEAT 0 ${zeros} pad)
  if(NOT size STREQUAL "${pad}${expected}${pad}${expected}" OR NOT header MATCHES "^89504e470d0a1a0a")
    message(FATAL_ERROR "${icon} is not a ${n} by ${n} PNG")
  endif()
endforeach()

# The validators of the desktop's formats, where the machine has them.
find_program(desktop_validate desktop-file-validate)
if(desktop_validate)
  execute_process(COMMAND ${desktop_validate} ${root}/share/applications/nerlo-rummo.desktop
                  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT status EQUAL 0 OR log MATCHES "error")
    message(FATAL_ERROR "the desktop entry is not valid:\n${log}")
  endif()
endif()
find_program(appstream_cli appstreamcli)
if(appstream_cli)
  execute_process(COMMAND ${appstream_cli} validate --no-net --pedantic ${root}/share/metainfo/example.nerlorummo.game.metainfo.xml
                  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the metadata is not valid:\n${log}")
  endif()
endif()

# The unit as systemd reads it, its program taken from the installed tree; a key systemd does not
# know is reported, and fails the test too.
find_program(systemd_analyze systemd-analyze)
if(systemd_analyze)
  file(READ ${root}/lib/systemd/system/nerlo-master.service unit)
  string(REPLACE "ExecStart=${PREFIX}/" "ExecStart=${root}/" unit "${unit}")
  file(WRITE ${OUT}/check/nerlo-master.service "${unit}")
  execute_process(COMMAND ${systemd_analyze} verify --man=no --recursive-errors=no ${OUT}/check/nerlo-master.service
                  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT status EQUAL 0 OR NOT log STREQUAL "")
    message(FATAL_ERROR "systemd finds fault with the unit:\n${log}")
  endif()
endif()

# Each man page names every option its program takes.
foreach(page nerlo-rummo.6 nerlo-master.8)
  string(REGEX REPLACE "\\.[0-9]$" "" program ${page})
  execute_process(COMMAND ${root}/bin/${program} --help OUTPUT_VARIABLE help ERROR_VARIABLE help)
  file(READ ${BUILD}/dist/${page} man)
  string(REPLACE "\\-" "-" man "${man}")
  string(REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
  foreach(option IN LISTS options)
    if(NOT man MATCHES "${option}([^a-z-]|$)")
      message(FATAL_ERROR "the man page ${page} does not tell of ${option}")
    endif()
  endforeach()
endforeach()

# The installed game starts from its own folder, wherever that is, and finds its assets.
execute_process(COMMAND ${root}/bin/nerlo-rummo --headless --frames 60 --report --data-dir ${OUT}/data
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0 OR NOT log MATCHES "\"room\":\"menu\"")
  message(FATAL_ERROR "the installed game did not start on its title (status ${status}):\n${log}")
endif()

# And those are the assets it plays: without one of its installed sprite files it refuses to start
# and names the installed folder.
file(REMOVE ${root}/share/nerlo-rummo/sprites/characters.spr)
execute_process(COMMAND ${root}/bin/nerlo-rummo --headless --frames 1 --data-dir ${OUT}/data
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(status EQUAL 0 OR NOT log MATCHES "${root}/share/nerlo-rummo/sprites")
  message(FATAL_ERROR "the installed game did not read its installed sprites (status ${status}):\n${log}")
endif()
file(REMOVE_RECURSE ${OUT})
