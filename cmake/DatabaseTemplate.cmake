# The empty register (DatabaseTemplate) is made at build time from one schema file and embedded
# into vanteo_data as bytes, so the program writes it without running any statement.
set(VANTEO_TEMPLATE_SQL "${VANTEO_GENERATED_DIR}/register-template.sql")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/resources/register-schema.sql" "${VANTEO_TEMPLATE_SQL}" @ONLY)

add_executable(vanteo_make_template "${CMAKE_CURRENT_SOURCE_DIR}/tools/make_template.cpp")
target_link_libraries(vanteo_make_template PRIVATE SQLite::SQLite3)
target_compile_features(vanteo_make_template PRIVATE cxx_std_20)
set_target_properties(vanteo_make_template PROPERTIES AUTOMOC OFF AUTORCC OFF)

set(VANTEO_TEMPLATE_FILE "${VANTEO_GENERATED_DIR}/DatabaseTemplate.mdb")
set(VANTEO_TEMPLATE_CPP "${VANTEO_GENERATED_DIR}/DatabaseTemplateData.cpp")
add_custom_command(
  OUTPUT "${VANTEO_TEMPLATE_FILE}" "${VANTEO_TEMPLATE_CPP}"
  COMMAND vanteo_make_template "${VANTEO_TEMPLATE_SQL}" "${VANTEO_TEMPLATE_FILE}" "${VANTEO_TEMPLATE_CPP}"
  DEPENDS vanteo_make_template "${VANTEO_TEMPLATE_SQL}"
  COMMENT "Making the empty register template"
  VERBATIM)
