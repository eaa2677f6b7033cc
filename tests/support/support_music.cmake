# The fake music service (search, song information, link conversion, files) on loopback;
# it lives with the demo, which serves the same catalogue to the real program.
target_link_libraries(zevo_test_support PUBLIC zevo_demo_service)
