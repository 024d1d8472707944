/* The baseline of the starter's benchmark: the least a program can do to toggle the launcher.
 * It connects to the socket given as its argument, sends the toggle message's frame (the
 * platform layer's wire format, written out by hand), waits for the 16-byte answer and ends. */

#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char **argv) {
  unsigned char frame[36] = {0};
  struct sockaddr_un address;
  char answer[16];
  size_t got = 0;
  int fd;
  if (argc < 2 || strlen(argv[1]) >= sizeof address.sun_path)
    return 1;
  memcpy(frame, "TSM1", 4);
  frame[4] = 2;     /* a message */
  frame[8] = 24;    /* its payload's bytes */
  frame[12] = 0x60; /* 0xA060; wParam and lParam stay 0 */
  frame[13] = 0xA0;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  strcpy(address.sun_path, argv[1]);
  fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || connect(fd, (struct sockaddr *)&address, sizeof address) != 0 ||
      write(fd, frame, sizeof frame) != (ssize_t)sizeof frame)
    return 1;
  while (got < sizeof answer) {
    const ssize_t n = read(fd, answer + got, sizeof answer - got);
    if (n <= 0)
      return 1;
    got += (size_t)n;
  }
  return 0;
}
