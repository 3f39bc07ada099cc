// The floor under the whole program's cost: a bare widget application that wakes as the program does when nothing
// is open but its live view (the 20 ms tick, the two 100 ms ticks, the 1 s tick, each started on its own) and
// reads its COM port as the program does, every arrival at once, throwing the bytes away. The benchmark measures it
// beside the program, so the share of a core that is the machine's price of waking up shows apart from the
// program's own work.
#include <QApplication>
#include <QSerialPort>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: BareLoop <serial device>\n");
        return 2;
    }
    QSerialPort port(QString::fromLocal8Bit(argv[1]));
    port.setBaudRate(9600);
    port.setParity(QSerialPort::EvenParity);
    if (!port.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    QObject::connect(&port, &QSerialPort::readyRead, [&port] { port.readAll(); });
    // The program's periodic ticks, started at moments apart as its start-up starts them.
    struct Tick {
        int startAfterMs;
        int intervalMs;
    };
    constexpr Tick kTicks[] = {{0, 20}, {7, 100}, {13, 100}, {3, 1000}};
    for (const Tick& t : kTicks) {
        auto* timer = new QTimer(&app);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [] {});
        QTimer::singleShot(t.startAfterMs, timer, [timer, t] { timer->start(t.intervalMs); });
    }
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
    return app.exec();
}
