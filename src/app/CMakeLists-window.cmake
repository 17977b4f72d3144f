# The main window: a widget library that the program and its tests share, and the program itself.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(brastokpas_window STATIC app/MainWindow.cpp app/MainWindow.h)
set_target_properties(brastokpas_window PROPERTIES AUTOMOC ON)
target_link_libraries(brastokpas_window PUBLIC brastokpas_run Qt6::Widgets)

add_executable(brastokpas app/WindowMain.cpp)
target_link_libraries(brastokpas PRIVATE brastokpas_window)
