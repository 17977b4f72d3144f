package com.example.shapes;

public class Square extends Polygon {
    public Square(double side) { super(4, side); }

    @Override public double area() { return side * side; }
    @Override public String name() { return "square"; }
}
