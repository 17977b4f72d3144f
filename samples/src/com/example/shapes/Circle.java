package com.example.shapes;

public class Circle implements Shape {
    public static final double PI = Math.PI;
    public double radius;

    public Circle(double radius) { this.radius = radius; }

    @Override public double area() { return PI * radius * radius; }
    @Override public String name() { return "circle"; }

    public Circle scaled(double factor) { return new Circle(radius * factor); }
}
