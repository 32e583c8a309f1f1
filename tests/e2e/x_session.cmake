# The session library, shared by the end-to-end tests and the start-up
# benchmark; either may be built without the other.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-xtest)
find_package(ZLIB REQUIRED)

add_library(coatwise_x_session STATIC ${CMAKE_CURRENT_LIST_DIR}/x_session.cpp)
target_include_directories(coatwise_x_session PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(coatwise_x_session PUBLIC PkgConfig::XCB PRIVATE ZLIB::ZLIB)
