# Run by cmake --install: the native host's manifests, each naming the
# installed launcher and only the Brinka extension.
if(BRINKA_HOST_SCOPE STREQUAL "none")
    return()
endif()
set(launcher "${CMAKE_INSTALL_PREFIX}/${BRINKA_HOST_LAUNCHER}")
if(BRINKA_HOST_SCOPE STREQUAL "user")
    set(home "$ENV{HOME}")
    set(chromium_dirs "${home}/.config/chromium/NativeMessagingHosts"
                      "${home}/.config/google-chrome/NativeMessagingHosts")
    set(firefox_dir "${home}/.mozilla/native-messaging-hosts")
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(chromium_dirs /etc/chromium/native-messaging-hosts)
    # The Debian package links Chrome's in postinst (it may not ship /etc/opt).
    if(NOT "$ENV{BRINKA_DEBIAN_PACKAGE}")
        list(APPEND chromium_dirs /etc/opt/chrome/native-messaging-hosts)
    endif()
    set(firefox_dir /usr/lib/mozilla/native-messaging-hosts)
else()
    set(chromium_dirs "${CMAKE_INSTALL_PREFIX}/etc/chromium/native-messaging-hosts"
                      "${CMAKE_INSTALL_PREFIX}/etc/opt/chrome/native-messaging-hosts")
    set(firefox_dir "${CMAKE_INSTALL_PREFIX}/lib/mozilla/native-messaging-hosts")
endif()

set(name app.brinka.native_host)
set(common "  \"name\": \"${name}\",\n  \"description\": \"Brinka\",\n  \"path\": \"${launcher}\",\n  \"type\": \"stdio\",\n")
foreach(dir ${chromium_dirs})
    set(file "$ENV{DESTDIR}${dir}/${name}.json")
    message(STATUS "Installing: ${file}")
    file(WRITE "${file}" "{\n${common}  \"allowed_origins\": [\"chrome-extension://${BRINKA_CHROMIUM_ID}/\"]\n}\n")
endforeach()
set(file "$ENV{DESTDIR}${firefox_dir}/${name}.json")
message(STATUS "Installing: ${file}")
file(WRITE "${file}" "{\n${common}  \"allowed_extensions\": [\"${BRINKA_FIREFOX_ID}\"]\n}\n")
