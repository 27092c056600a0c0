// Entry point of the headless driver; filled in with the driver.
int main() { return 0; }
