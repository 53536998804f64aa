# The build settings become one generated header, BuildSettings.h, in namespace vanteo::build.
foreach(password DefaultAdminPassword SecondAccountPassword)
  # The template's digests are computed here from the password bytes, which equal its GBK
  # bytes only for ASCII text.
  if(NOT "${${password}}" MATCHES "^[ -~]+$")
    message(FATAL_ERROR "${password} must be printable ASCII text")
  endif()
endforeach()

function(vanteo_cpp_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# The template's accounts store these digests; a new register on a server gets the same.
string(MD5 VANTEO_ADMIN_DIGEST "${DefaultAdminPassword}")
string(MD5 VANTEO_SECOND_DIGEST "${SecondAccountPassword}")

foreach(name DefaultSchoolName DefaultAdminPassword SecondAccountPassword WebsiteAddress BlogAddress UpdatePageUrl)
  vanteo_cpp_string(VANTEO_${name}_LITERAL "${${name}}")
endforeach()

set(VANTEO_GENERATED_DIR "${CMAKE_CURRENT_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in" "${VANTEO_GENERATED_DIR}/BuildSettings.h" @ONLY)

add_library(vanteo_build_settings INTERFACE)
target_include_directories(vanteo_build_settings INTERFACE "${VANTEO_GENERATED_DIR}")
